#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang 14, libFuzzer, AddressSanitizer
# and UBSan) and runs each from its checked-in seed corpus for a bounded time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   SECONDS per target, 120 by default;
#                                           all targets unless some are named.
# The test command runs it with a few seconds each. Inputs that grow coverage
# are kept in build/fuzz/corpus/<target>; an input that breaks a target is
# saved as build/fuzz/crashes/<target>-... and the run fails. Closes with
# "fuzz: N passed, N failed" (one per target).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
[ $# -gt 0 ] && shift
build=$repo/build/fuzz
src=$build/src
mkdir -p "$src" "$build/corpus" "$build/crashes" "$build/logs"

# The sources the targets compile, converted from UTF-8 to GBK into the build
# folder: clang 14 has no -fexec-charset, so the converted bytes stand in the
# literals. A file is only rewritten when its conversion changed, so that the
# build stays incremental.
python3 - "$repo" "$src" <<'PY'
import os, re, subprocess, sys
repo, src = sys.argv[1], sys.argv[2]
# The targets, their CMakeLists, the sources it names and every header they
# include, followed through the includes.
fuzz = "tests/fuzz"
todo = [f"{fuzz}/{n}" for n in os.listdir(os.path.join(repo, fuzz)) if n.endswith((".cpp", ".h", ".txt"))]
todo += re.findall(r"\$\{root\}/([\w/]+\.cpp)", open(os.path.join(repo, fuzz, "CMakeLists.txt")).read())
seen, bad = set(), []
while todo:
    rel = todo.pop()
    if rel in seen:
        continue
    seen.add(rel)
    data = open(os.path.join(repo, rel), "rb").read()
    includes = [x.decode() for x in re.findall(rb'#include "([^"]+)"', data)]
    todo += [i for i in includes if os.path.isfile(os.path.join(repo, i))]
    iconv = subprocess.run(["iconv", "-f", "UTF-8", "-t", "GBK"], input=data, capture_output=True)
    if iconv.returncode != 0:
        bad.append(f"{rel}: not convertible to GBK ({iconv.stderr.decode().strip()})")
        continue
    converted = iconv.stdout
    # A trail byte that is a backslash, a quote or a line break would change
    # what the compiler reads (an escape, the end of a literal or comment).
    i = 0
    while i < len(converted):
        if 0x81 <= converted[i] <= 0xFE and i + 1 < len(converted):
            if converted[i + 1] in b'\\"\r\n':
                line = converted[:i].count(b"\n") + 1
                bad.append(f"{rel}:{line}: a character's GBK trail byte is {converted[i + 1]:#04x}")
            i += 2
        else:
            i += 1
    target = os.path.join(src, rel)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if not os.path.exists(target) or open(target, "rb").read() != converted:
        open(target, "wb").write(converted)
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
PY

cmake -S "$src/tests/fuzz" -B "$build/obj" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=None >"$build/logs/configure.log"
cmake --build "$build/obj" >"$build/logs/build.log" || { cat "$build/logs/build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$repo"/tests/fuzz/*_fuzz.cpp; do
    t=$(basename "$f" .cpp)
    targets+=("${t%_fuzz}")
  done
fi

passed=0 failed=0
for t in "${targets[@]}"; do
  seeds=$repo/tests/fuzz/corpus/$t
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  log=$build/logs/$t.log
  # -rss_limit_mb: far above what any target needs; -timeout: one input.
  if "$build/obj/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$t-" "$corpus" "$seeds" >"$log" 2>&1; then
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
    cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' "$log" | tail -n 1)
    echo "fuzz: $t passed (${runs:-?} inputs in ${seconds}s, coverage ${cov:-?})"
    passed=$((passed + 1))
  else
    echo "fuzz: $t FAILED (log $log)" >&2
    grep -E 'broken promise|ERROR: |SUMMARY: |runtime error|Test unit written' "$log" | head -n 8 >&2 || true
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
