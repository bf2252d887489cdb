#!/usr/bin/env bash
# The release's tests, run after scripts/release.sh has written dist/ and the
# 32-bit tree (build/win32) has been built with its tests:
#   1. reproducible: a fresh clone of the same commit, in another folder, runs
#      the release script under a Chinese locale and another time zone
#      (scripts/test.sh makes the first release in the C locale and UTC) and
#      must give the same zip and checksum bytes;
#   2. the zip and the release check, read byte by byte (tests/release/*_test.py);
#   3. the zip unpacked into C:\Program Files (x86)\木棉 皮肤 (2)\ and started
#      there under 32-bit Wine (ctest -L release in build/win32).
# Closes with "release: N passed, N failed".
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
# No __pycache__ folders in the checkout.
export PYTHONDONTWRITEBYTECODE=1
passed=0
failed=0
count() { if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }

version=$(sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
zip="dist/木棉皮肤挂载器-$version.zip"

head=$(LC_ALL=C git rev-parse HEAD)
built=$(cat build/release/commit 2>/dev/null || echo none)
if [ "$built" != "$head" ]; then
  echo "FAIL dist/ holds the release of $built, not of HEAD $head: run scripts/release.sh first"
  echo "release: 0 passed, 1 failed"
  exit 1
fi

echo "-- reproducible: the release script in a fresh clone of ${head:0:7}, under zh_CN.UTF-8 and Asia/Shanghai"
clone_parent=$repo/build/release-clone
rm -rf "$clone_parent"
mkdir -p "$clone_parent"
# Another path, with a space and Chinese characters, than the first build's.
clone="$clone_parent/再来 一次"
same=1
if git clone -q --no-hardlinks "$repo" "$clone" && git -C "$clone" checkout -q "$head" \
   && ln -s "$(realpath .deps)" "$clone/.deps" \
   && LC_ALL=zh_CN.UTF-8 TZ=Asia/Shanghai bash "$clone/scripts/release.sh" >"$clone_parent/release.log" 2>&1; then
  for f in "$zip" "$zip.sha256"; do
    if cmp "$f" "$clone/$f"; then
      echo "   same bytes: $f"
    else
      same=0
    fi
  done
else
  tail -n 20 "$clone_parent/release.log" 2>/dev/null
  same=0
fi
if [ "$same" -eq 1 ]; then
  echo "PASS reproducible"
  count 0
  rm -rf "$clone_parent"
else
  echo "FAIL reproducible (the second build is kept in $clone_parent)"
  count 1
fi

echo "-- the zip and the release check"
out=$(python3 -m unittest discover -s tests/release -p '*_test.py' -v 2>&1)
echo "$out"
ran=$(sed -nE 's/^Ran ([0-9]+) tests? in .*/\1/p' <<<"$out")
bad=0
for n in $(grep -E '^FAILED \(' <<<"$out" | grep -oE '=[0-9]+' | tr -d '='); do bad=$((bad + n)); done
ran=${ran:-0}
[ "$ran" -gt 0 ] || bad=1
passed=$((passed + ran - bad))
failed=$((failed + bad))

echo "-- the zip unpacked and started under 32-bit Wine"
if [ -f build/win32/CTestTestfile.cmake ]; then
  out=$(
    . scripts/wine-session.sh
    wine_session_start build/win32/wineprefix 32
    ctest --test-dir build/win32 --output-on-failure --timeout 300 -L release 2>&1
  )
  echo "$out"
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' <<<"$out" | tail -n 1)
  if [ -n "$line" ]; then
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  else
    count 1
  fi
else
  echo "build/win32 is not configured: build the 32-bit tree first"
  count 1
fi

echo "release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
