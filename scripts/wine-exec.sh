#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's environment; the
# crosscompiling emulator of the Windows builds. The 32-bit build passes
# --32 first (its toolchain file), so that its programs run through 32-bit Wine.
#
# The program's output goes through pipes of this script's own, not straight
# to ctest's: ctest waits until every holder of its pipe has closed it, and
# any process the program started that lives on (a Wine service started on
# demand, a program a test left running) would keep the test "running" long
# after it printed its result. Such a holder is named and the run fails at
# once, so that it is found and fixed where it starts.
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the build tree}"
export WINEPREFIX
if [ "${1:-}" = --32 ]; then
  export MUMIAN_WINE_BITS=32
  shift
fi
. "$here/wine-env.sh"
# One run of the program; sets rc, and silent=1 when it failed without a
# word of output.
run_once() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/wine-exec.XXXXXX")
  mkfifo "$work/out.pipe" "$work/err.pipe"
  cat "$work/out.pipe" >"$work/out" &
  reader_out=$!
  cat "$work/err.pipe" >"$work/err" &
  reader_err=$!
  "$WINE" "$@" >"$work/out.pipe" 2>"$work/err.pipe"
  rc=$?

  # The readers end when the last writer has closed the pipes: at once, unless
  # something the program started still holds them. A process that is ending
  # anyway (a program the test has just killed) gets a few seconds.
  for i in $(seq 1 500); do
    kill -0 "$reader_out" 2>/dev/null || kill -0 "$reader_err" 2>/dev/null || break
    sleep 0.01
  done
  if kill -0 "$reader_out" 2>/dev/null || kill -0 "$reader_err" 2>/dev/null; then
    echo "wine-exec: the test ended, but these processes it started still hold its output:" >&2
    find /proc/[0-9]*/fd -maxdepth 1 \( -lname "$work/out.pipe" -o -lname "$work/err.pipe" \) 2>/dev/null |
      cut -d/ -f3 | sort -u | while read -r pid; do
        echo "  $pid $(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null)" >&2
      done
    kill "$reader_out" "$reader_err" 2>/dev/null
    [ "$rc" -eq 0 ] && rc=1
  fi
  wait "$reader_out" "$reader_err" 2>/dev/null
  cat "$work/out"
  cat "$work/err" >&2
  # Wine's own messages are off (WINEDEBUG), and a program that dies loses what
  # it had buffered: a failure that printed nothing at all at least says how it
  # ended (an exception code such as 3221225477 = 0xC0000005, or the loader's).
  silent=0
  if [ "$rc" -ne 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ]; then
    echo "wine-exec: $* ended with exit code $rc without printing anything" >&2
    silent=1
  fi
  rm -rf "$work"
}

# A run that failed within its first second without printing anything most
# likely never reached the test's main (seen once in some 2,400 runs: a Wine
# start that ended after 20 ms): it is started once more, and the first run's
# end is said above. A test that really fails at its start fails both times.
started=$(date +%s%N)
run_once "$@"
if [ "$silent" = 1 ] && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 1000 ]; then
  echo "wine-exec: starting it once more" >&2
  run_once "$@"
fi
exit "$rc"
