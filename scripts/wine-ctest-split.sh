#!/usr/bin/env bash
# Runs a Windows build tree's tests in two Wine sessions side by side, each
# with a prefix, a wineserver and a virtual display of its own, each taking
# every other test. The program's end-to-end tests must run one at a time
# within a session (one copy of the program per session: its single-instance
# event), but two sessions keep their named objects apart, so that half of
# them run beside the other half.
#   scripts/wine-ctest-split.sh [--32] LOGFILE [ctest arguments...]
# Prints each half's ctest output to LOGFILE.1 and LOGFILE.2, and closes with
# one ctest-style line over both: "N% tests passed, F tests failed out of T".
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tree=win64 bits=64
if [ "${1:-}" = --32 ]; then
  tree=win32 bits=32
  shift
fi
log=$1
shift
build="$repo/build/$tree"

# The tests' lists are made (gtest discovery) before the halves start, so
# that the two runs never write them at once.
(
  . "$repo/scripts/wine-session.sh"
  wine_session_start "$build/wineprefix" "$bits"
  ctest --test-dir "$build" -N >/dev/null
)
# The second session's prefix is a copy of the first (its server has ended
# with the subshell): making one anew costs minutes under emulation.
if [ ! -f "$build/wineprefix-2/.mumian-ready" ]; then
  rm -rf "$build/wineprefix-2"
  cp -a "$build/wineprefix" "$build/wineprefix-2"
fi

half() {
  local n=$1
  (
    . "$repo/scripts/wine-session.sh"
    wine_session_start "$build/wineprefix$([ "$n" = 1 ] || echo "-$n")" "$bits"
    ctest --test-dir "$build" --output-on-failure --timeout 300 -j 2 -I "$n,,2" "$@"
  ) >"$log.$n" 2>&1
}
half 1 "$@" &
first=$!
half 2 "$@" &
second=$!
wait "$first"
wait "$second"

cat "$log.1" "$log.2"
total=0 failed=0
for n in 1 2; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log.$n" | tail -n 1)
  if [ -z "$line" ]; then
    echo "wine-ctest-split: half $n gave no result" >&2
    failed=$((failed + 1))
    continue
  fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$((total + t)) failed=$((failed + f))
done
percent=100
[ "$total" -gt 0 ] && percent=$(((total - failed) * 100 / total))
echo "$percent% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]
