#!/usr/bin/env bash
# Builds the release a player downloads, from the committed state (HEAD):
#   dist/木棉皮肤挂载器-<version>.zip         one folder 木棉皮肤挂载器-<version> holding
#                                           木棉皮肤挂载器.exe (32-bit), 使用说明.txt,
#                                           新版特性.txt and 第三方许可.txt
#   dist/木棉皮肤挂载器-<version>.zip.sha256  its checksum, as sha256sum writes it
# Uncommitted changes are not in it. Two runs from one commit give the same
# bytes: no link time stamps, no build paths in the program, entry times from
# the commit, a fixed entry order.
# Extra arguments go to CMake, e.g. the deployment settings:
#   bash scripts/release.sh -DMUMIAN_DEPLOY_NOTICE_URL=http://...
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash scripts/setup.sh >/dev/null

# Tools whose output is read here run under LC_ALL=C: under a Chinese
# locale objdump says "文件格式 pei-i386". The zip's bytes depend on neither
# the locale nor the time zone (release_zip.py takes the commit time in UTC).
commit=$(LC_ALL=C git rev-parse HEAD)
commit_time=$(LC_ALL=C git log -1 --format=%ct HEAD)
if [ -n "$(LC_ALL=C git status --porcelain --untracked-files=no)" ]; then
  echo "release: note: uncommitted changes are left out; building $commit" >&2
fi

# A clean tree of the commit in a build folder of its own; MUMIAN_RELEASE
# keeps the paths of this machine and the symbol table out of the program
# and writes the linker's maps (cmake/windows.cmake).
work=$repo/build/release
rm -rf "$work"
mkdir -p "$work/src"
git archive --format=tar "$commit" | tar -x -C "$work/src"
# The build too: the linker writes its maps, which check_release.py reads,
# in the locale's words.
LC_ALL=C cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DMUMIAN_TESTS=OFF -DMUMIAN_RELEASE=ON -DMUMIAN_DEPS_DIR="$(realpath "$repo/.deps")" \
  "$@" >"$work/configure.log"
LC_ALL=C cmake --build "$work/build" --target MumianSkinMounter --parallel 2 >"$work/build.log" \
  || { tail -n 40 "$work/build.log" >&2; exit 1; }

exe=$work/build/MumianSkinMounter.exe
if ! LC_ALL=C objdump -f "$exe" | grep -q 'file format pei-i386'; then
  echo "release: $exe is not a 32-bit program" >&2
  exit 1
fi
# The maps of the two links that make the program: itself and the engine it embeds.
python3 "$work/src/scripts/check_release.py" "$work/src/docs/第三方许可.txt" "$exe" \
  "$work/build/maps/MumianSkinMounter.exe.map" "$work/build/maps/theme_engine.dll.map"

version=$(sed -n 's/^#define MUMIAN_VERSION_TEXT "\(.*\)"$/\1/p' "$work/build/generated/base/version.h")
name="木棉皮肤挂载器-$version"
mkdir -p "$repo/dist"
zip="$repo/dist/$name.zip"
rm -f "$zip" "$zip.sha256"
python3 "$work/src/scripts/release_zip.py" "$zip.partial" "$commit_time" "$name" \
  "木棉皮肤挂载器.exe=$exe" \
  "使用说明.txt=$work/src/docs/使用说明.txt:text" \
  "新版特性.txt=$work/src/resources/新版特性.txt" \
  "第三方许可.txt=$work/src/docs/第三方许可.txt:text"
mv "$zip.partial" "$zip"
(cd "$repo/dist" && sha256sum "$name.zip" >"$name.zip.sha256")
# Which commit dist/ holds, for the release's tests.
echo "$commit" >"$work/commit"
echo "release: dist/$name.zip ($(stat -c %s "$zip") bytes) from $commit"
cat "$repo/dist/$name.zip.sha256"
