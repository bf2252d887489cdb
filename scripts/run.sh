#!/usr/bin/env bash
# Runs 木棉皮肤挂载器 under Wine.
#   scripts/run.sh                 a demo game folder made under build/demo
#   scripts/run.sh /path/to/game   your own game folder (the folder holding lol.launcher_tencent.exe)
#   scripts/run.sh --empty         the demo with no packages
#   scripts/run.sh --dpi 144       at another display scale (Wine's LogPixels: 96, 120, 144, 192, ...)
# On a machine with a display ($DISPLAY reachable) the window opens there and the
# command returns when the program ends. Without one, the program runs on a
# virtual display for a few seconds and a screenshot is saved (docs/ or build/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

game=""
empty=0
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --empty) empty=1 ;;
    --dpi)
      shift
      case "${1:-}" in
        ''|*[!0-9]*) echo "run: --dpi needs a number of dots per inch (96, 120, 144, 192)" >&2; exit 2 ;;
      esac
      dpi=$1
      ;;
    *) game=$(realpath "$1") ;;
  esac
  shift
done

bash scripts/setup.sh
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/win64 --target MumianSkinMounter

prefix=$repo/build/win64/wineprefix
bash scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$prefix
. scripts/wine-env.sh

demo=$repo/build/demo
program=$demo/木棉皮肤挂载器
rm -rf "$demo"
mkdir -p "$program/Config"
cp build/win64/MumianSkinMounter.exe build/win64/新版特性.txt "$program/"

if [ -z "$game" ]; then
  game=$demo/英雄联盟
  python3 scripts/make_demo_game.py "$game" $([ "$empty" -eq 1 ] && echo --empty) --heroes "$program/Config/英雄名.ini"
fi
[ -f "$game/lol.launcher_tencent.exe" ] || echo "run: note: $game has no lol.launcher_tencent.exe" >&2

# The settings point at the game folder; the version is marked as seen so the
# notes file does not open over the window.
wingame=$("$WINE" winepath -w "$game" 2>/dev/null | tr -d '\r')
version=$(sed -n 's/^#define MUMIAN_VERSION_TEXT "\(.*\)"$/\1/p' build/win64/generated/base/version.h)
python3 - "$program/Config/配置.ini" "$wingame" "$version" <<'PY'
import sys
path, game, version = sys.argv[1], sys.argv[2], sys.argv[3]
with open(path, "wb") as f:
    f.write(("[游戏路径]\r\n值=%s\r\n[版本]\r\n值=%s\r\n" % (game, version)).encode("gbk"))
PY

# Wine reads LogPixels when a program starts; it is put back to 96 for
# everything after this run.
set_dpi() {
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "run: starting on display $DISPLAY"
  set_dpi "$dpi"
  trap 'set_dpi 96' EXIT
  "$WINE" "$program/MumianSkinMounter.exe"
  exit 0
fi

echo "run: no display; running on a virtual display for a screenshot"
. scripts/wine-session.sh
wine_session_start "$prefix"
set_dpi "$dpi"
"$WINE" "$program/MumianSkinMounter.exe" &
pid=$!
sleep "${MUMIAN_SHOT_DELAY:-6}"
set_dpi 96
name=$([ "$empty" -eq 1 ] && echo empty-list || echo main-window)
[ "$dpi" -ne 96 ] && name=$name-${dpi}dpi
out=$repo/build/$name.png
[ -d "$repo/docs" ] && [ -w "$repo/docs" ] && out=$repo/docs/$name.png
# 640 × 480 around the centred window at 96 DPI, scaled with it (within the
# 1280 × 800 virtual screen).
width=$((640 * dpi / 96)); height=$((480 * dpi / 96))
[ "$width" -gt 1280 ] && width=1280
[ "$height" -gt 800 ] && height=800
/usr/bin/import -window root -crop "${width}x${height}+$(((1280 - width) / 2))+$(((800 - height) / 2))" +repage "$out"
kill "$pid" 2>/dev/null || true
echo "run: screenshot saved to $out"
