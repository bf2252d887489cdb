#!/usr/bin/env bash
# Runs the benchmarks of the 64-bit build under Wine and prints their figures.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/wine-session.sh"
wine_session_start "$repo/build/win64/wineprefix"
for bench in "$repo"/build/win64/bench/*_bench.exe; do
  [ -f "$bench" ] || continue
  "$WINE" "$bench"
done
