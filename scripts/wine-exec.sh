#!/usr/bin/env bash
# Runs a Windows program under wine64 with the project's environment; the
# crosscompiling emulator of the 64-bit build.
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the build tree}"
export WINEPREFIX
. "$here/wine-env.sh"
exec "$WINE" "$@"
