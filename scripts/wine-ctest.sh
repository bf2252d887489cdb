#!/usr/bin/env bash
# Runs ctest in a Windows build tree inside a Wine session; extra arguments go
# to ctest (for example -R program_start). The 64-bit tree by default;
# --32 first: the 32-bit tree (build/win32) through 32-bit Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tree=win64 bits=64
if [ "${1:-}" = --32 ]; then
  tree=win32 bits=32
  shift
fi
. "$repo/scripts/wine-session.sh"
wine_session_start "$repo/build/$tree/wineprefix" "$bits"
ctest --test-dir "$repo/build/$tree" --output-on-failure --timeout 300 "$@"
