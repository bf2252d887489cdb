#!/usr/bin/env bash
# Runs ctest in the 64-bit build tree inside a Wine session; extra arguments go
# to ctest (for example -R program_start).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/wine-session.sh"
wine_session_start "$repo/build/win64/wineprefix"
ctest --test-dir "$repo/build/win64" --output-on-failure --timeout 300 "$@"
