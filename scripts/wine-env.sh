# Sourced: the environment every Wine run of this project uses.
# WINEPREFIX must be set by the caller (one prefix per build tree).
# MUMIAN_WINE_BITS=32 runs the 32-bit build: the same prefix kind and
# wineserver, but Wine is started from the private loader folder that
# scripts/setup.sh prepares, where 32-bit programs go through qemu-i386.
export MUMIAN_WINE_BITS=${MUMIAN_WINE_BITS:-64}
if [ "$MUMIAN_WINE_BITS" = 32 ]; then
  export WINE=${MUMIAN_WINE32_ROOT:-/opt/mumian-wine32}/usr/lib/wine/wine64
  [ -x "$WINE" ] || { echo "wine-env: $WINE missing: run scripts/setup.sh" >&2; return 1 2>/dev/null || exit 1; }
else
  export WINE=/usr/lib/wine/wine64
fi
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win64
# zh_CN.UTF-8 makes the ANSI code page 936.
export LC_ALL=zh_CN.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts, no desktop menu entries, and no debugger
# for a crash: the crashed program ends at once (a test fails instead of waiting).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
