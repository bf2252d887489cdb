#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's environment; the
# crosscompiling emulator of the Windows builds. The 32-bit build passes
# --32 first (its toolchain file), so that its programs run through 32-bit Wine.
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the build tree}"
export WINEPREFIX
if [ "${1:-}" = --32 ]; then
  export MUMIAN_WINE_BITS=32
  shift
fi
. "$here/wine-env.sh"
exec "$WINE" "$@"
