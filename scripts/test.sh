#!/usr/bin/env bash
# Runs every test of the project and builds the 32-bit release:
#   0. the includes and libraries checked against the layers;
#   1. native build of the portable logic with AddressSanitizer and UBSan;
#   2. the 64-bit Windows build, every test under wine64 on a virtual display;
#   3. the 32-bit release build (PE32), compiled and linked only.
# Installs what it needs first (scripts/setup.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash scripts/setup.sh

logs=$repo/build/logs
mkdir -p "$logs"
status=0

echo "== layering"
python3 scripts/check_layers.py || status=1

echo "== native build (sanitizers)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMUMIAN_SANITIZE=ON >"$logs/native-configure.log"
cmake --build build/native

echo "== 64-bit Windows build"
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$logs/win64-configure.log"
cmake --build build/win64

echo "== 32-bit release build"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMUMIAN_TESTS=OFF >"$logs/win32-configure.log"
cmake --build build/win32
if objdump -f build/win32/MumianSkinMounter.exe | grep -q 'file format pei-i386'; then
  echo "release: build/win32/MumianSkinMounter.exe is PE32"
else
  echo "release: build/win32/MumianSkinMounter.exe is not PE32" >&2
  status=1
fi

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$(nproc)" 2>&1 | tee "$logs/native-tests.log" || status=1

echo "== tests under Wine"
(
  . scripts/wine-session.sh
  wine_session_start build/win64/wineprefix
  ctest --test-dir build/win64 --output-on-failure --timeout 300 -j 2 2>&1 | tee "$logs/wine-tests.log"
) || status=1

if [ -f bench/run.sh ]; then
  echo "== benchmarks"
  bash bench/run.sh || status=1
fi

# One closing line over both runs.
passed=0; failed=0
for log in "$logs/native-tests.log" "$logs/wine-tests.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then status=1; failed=$((failed + 1)); continue; fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
done
[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit "$status"
