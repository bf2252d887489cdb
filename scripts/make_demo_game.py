#!/usr/bin/env python3
"""Lays out a demo game folder for scripts/run.sh: the launcher, the mount list
with the game's 30 default lines, Game\\Skins with a few small packages (some
mounted), and Game\\DATA\\Characters with a few champion folders."""
import argparse
import os
import zipfile

DEFAULT_LINES = [
    "Aatrox.zip", "Azir.zip", "CharacterAnimations.zip", "CharacterAnimations1.zip", "CharacterAnimations2.zip",
    "CharacterAnimations3.zip", "CharacterAnimations4.zip", "Characters.zip", "CharacterSkins.zip",
    "CharacterSkins1.zip", "CharacterTextures.zip", "CharacterTextures1.zip", "CharacterTextures2.zip",
    "CharacterTextures3.zip", "CharacterTextures4.zip", "CharacterTextures5.zip", "CharacterTextures6.zip",
    "CharacterTextures7.zip", "Datas.zip", "Datas1.zip", "Datas2.zip", "Jinx.zip", "Loading.zip", "Lucian.zip",
    "Particles.zip", "ParticleTextrues.zip", "ParticleTextrues1.zip", "ParticleTextrues2.zip",
    "ParticleTextrues3.zip", "Yasuo.zip",
]

# package file, champion folder, hero shown in the list, mounted
PACKAGES = [
    ("阿狸-星之守护者.zip", "Ahri", "九尾妖狐 - 阿狸", True),
    ("Garen_God-King.zip", "Garen", "德玛西亚之力 - 盖伦", True),
    ("亚索-黑夜使者.zip", "Yasuo", "疾风剑豪 - 亚索", False),
    ("Annie_Panda.zip", "Annie", "黑暗之女 - 安妮", True),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--empty", action="store_true")
    parser.add_argument("--heroes", help="hero name INI to write for the demo packages")
    args = parser.parse_args()

    game = args.game
    skins = os.path.join(game, "Game", "Skins")
    os.makedirs(skins, exist_ok=True)
    for hero in ("Ahri", "Annie", "Garen", "Yasuo", "Jinx"):
        os.makedirs(os.path.join(game, "Game", "DATA", "Characters", hero), exist_ok=True)
    with open(os.path.join(game, "lol.launcher_tencent.exe"), "wb") as f:
        f.write(b"MZ")
    lines = list(DEFAULT_LINES)
    heroes = b""
    if not args.empty:
        for name, champion, hero, mounted in PACKAGES:
            with zipfile.ZipFile(os.path.join(skins, name), "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("DATA/Characters/%s/%s.skn" % (champion, champion), b"\0" * 64)
            if mounted:
                lines.append("Skins\\" + name)
            heroes += ("[%s]\r\n值=%s\r\n" % (name, hero)).encode("gbk")
    with open(os.path.join(game, "Game", "ClientZips.txt"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk") + b"\r\n")
    if args.heroes:
        with open(args.heroes, "wb") as f:
            f.write(heroes)


if __name__ == "__main__":
    main()
