#!/usr/bin/env bash
# Runs every test of the project:
#   0. the includes and libraries checked against the layers;
#   1. native build of the portable logic with AddressSanitizer and UBSan, its tests;
#   2. the 64-bit Windows build, every test under wine64 on a virtual display;
#   3. the 32-bit build (the release, PE32) with its tests, every test under
#      32-bit Wine through user-mode emulation, in a prefix of its own;
#   4. the release: scripts/release.sh, then its tests (tests/release/run.sh):
#      a second release from a fresh clone gives the same bytes, the zip read
#      byte by byte, and the zip unpacked and started under 32-bit Wine;
#   5. each fuzz target a few seconds from its seed corpus (scripts/fuzz.sh);
#   6. the benchmarks.
# Installs what it needs first (scripts/setup.sh). Closes with one
# "N passed, N failed" line over the three test runs, the release's tests and
# the fuzz targets.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

logs=$repo/build/logs
mkdir -p "$logs"
status=0
times=()
started=$SECONDS
part_start=$SECONDS
part_done() {
  times+=("$1: $((SECONDS - part_start)) s")
  part_start=$SECONDS
}

bash scripts/setup.sh
part_done "setup"

echo "== layering"
python3 scripts/check_layers.py || status=1

echo "== native build (sanitizers)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMUMIAN_SANITIZE=ON >"$logs/native-configure.log"
cmake --build build/native
part_done "native build"

echo "== 64-bit Windows build"
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$logs/win64-configure.log"
cmake --build build/win64
part_done "64-bit build"

echo "== 32-bit Windows build (the release)"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMUMIAN_TESTS=ON >"$logs/win32-configure.log"
cmake --build build/win32
if LC_ALL=C objdump -f build/win32/MumianSkinMounter.exe | grep -q 'file format pei-i386'; then
  echo "release: build/win32/MumianSkinMounter.exe is PE32"
else
  echo "release: build/win32/MumianSkinMounter.exe is not PE32" >&2
  status=1
fi
part_done "32-bit build"

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$(nproc)" 2>&1 | tee "$logs/native-tests.log" || status=1
part_done "native tests"

echo "== tests under Wine (64-bit, two sessions side by side)"
bash scripts/wine-ctest-split.sh "$logs/wine-tests.parts" 2>&1 | tee "$logs/wine-tests.log" || status=1
part_done "64-bit tests"

echo "== tests under 32-bit Wine (emulated)"
# The release's own test needs dist/: it runs in the release part.
bash scripts/wine-ctest-split.sh --32 "$logs/wine32-tests.parts" -LE release 2>&1 | tee "$logs/wine32-tests.log" || status=1
part_done "32-bit tests"

echo "== release"
# In the C locale and UTC; tests/release/run.sh makes its second release
# under a Chinese locale and another time zone, for the same bytes.
{ LC_ALL=C TZ=UTC bash scripts/release.sh && bash tests/release/run.sh; } 2>&1 | tee "$logs/release.log" || status=1
part_done "release"

echo "== fuzz targets"
bash scripts/fuzz.sh 4 2>&1 | tee "$logs/fuzz.log" || status=1
part_done "fuzz"

if [ -f bench/run.sh ]; then
  echo "== benchmarks"
  bash bench/run.sh || status=1
  part_done "benchmarks"
fi

echo "== times"
times+=("total: $((SECONDS - started)) s")
printf '  %s\n' "${times[@]}"

# One closing line over the three test runs, the release's tests and the fuzz targets.
passed=0; failed=0
for log in "$logs/native-tests.log" "$logs/wine-tests.log" "$logs/wine32-tests.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then status=1; failed=$((failed + 1)); continue; fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  echo "  $(basename "$log" .log): $((t - f)) of $t passed"
  passed=$((passed + t - f)); failed=$((failed + f))
done
line=$(grep -E '^release: [0-9]+ passed, [0-9]+ failed$' "$logs/release.log" | tail -n 1 || true)
if [ -z "$line" ]; then
  # The release script itself failed: nothing of the release was tested.
  status=1; failed=$((failed + 1))
  echo "  release: the release script failed"
else
  rp=$(sed -E 's/release: ([0-9]+) passed.*/\1/' <<<"$line")
  rf=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")
  echo "  release: $rp of $((rp + rf)) passed"
  passed=$((passed + rp)); failed=$((failed + rf))
fi
line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$logs/fuzz.log" | tail -n 1 || true)
if [ -z "$line" ]; then
  status=1; failed=$((failed + 1))
else
  fp=$(sed -E 's/fuzz: ([0-9]+) passed.*/\1/' <<<"$line")
  ff=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")
  echo "  fuzz targets: $fp of $((fp + ff)) passed"
  passed=$((passed + fp)); failed=$((failed + ff))
fi
[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit "$status"
