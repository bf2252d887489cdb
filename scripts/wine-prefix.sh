#!/usr/bin/env bash
# Makes the Wine prefix of one build tree: scripts/wine-prefix.sh PREFIX
# (MUMIAN_WINE_BITS=32: the prefix of the 32-bit build.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$(realpath -m "$1")
. "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/.mumian-ready" ]; then
  echo "wine-prefix: creating $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # The 32-bit build's prefix needs Wine's i386 DLLs found at creation, or
  # syswow64 stays empty and no 32-bit program finds kernel32.dll.
  if [ "$MUMIAN_WINE_BITS" = 32 ]; then
    WINEDLLPATH=/usr/lib/i386-linux-gnu/wine "$WINE" wineboot -i >/dev/null 2>&1
  else
    "$WINE" wineboot -i >/dev/null 2>&1
  fi
  "$WINESERVER" -w
  # Without a window manager every hide waits 2 s unless Wine manages nothing.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
  "$WINESERVER" -w
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  if [ "$MUMIAN_WINE_BITS" = 32 ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "wine-prefix: $WINEPREFIX has no 32-bit system files" >&2
    exit 1
  fi
  touch "$WINEPREFIX/.mumian-ready"
fi
