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
rm -rf "$work"
exit "$rc"
