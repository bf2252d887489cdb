#!/usr/bin/env python3
"""Draws the 90 x 22 join-group picture (resources/join_group.bmp): a small
blue button with a round chat-service badge and the words 加入QQ群. The output
is committed; run this only to redraw it."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def main():
    subprocess.run([
        "/usr/bin/convert", "-size", "90x22", "xc:#f0f0f0",
        # the button: rounded, blue, with a darker rim
        "-fill", "#2f8be0", "-stroke", "#1d63a8", "-strokewidth", "1",
        "-draw", "roundrectangle 0,0 89,21 5,5",
        "-stroke", "none", "-fill", "#5aa6ec", "-draw", "roundrectangle 2,2 87,9 3,3",
        # the badge: a little penguin, black body, white belly, yellow feet
        "-fill", "#ffffff", "-draw", "circle 12,11 12,2",
        "-fill", "#202020", "-draw", "ellipse 12,10 5,7 0,360",
        "-fill", "#ffffff", "-draw", "ellipse 12,12 3,4 0,360",
        "-fill", "#ffffff", "-draw", "circle 10,7 10,6", "-draw", "circle 14,7 14,6",
        "-fill", "#f5b300", "-draw", "ellipse 9,17 2,1 0,360", "-draw", "ellipse 15,17 2,1 0,360",
        "-fill", "#e03a2e", "-draw", "rectangle 8,13 16,14",
        # the words
        "-font", FONT, "-pointsize", "12", "-fill", "#ffffff",
        "-draw", "text 25,16 '加入QQ群'",
        "-type", "TrueColor", "BMP3:" + os.path.join(RES, "join_group.bmp"),
    ], check=True)


if __name__ == "__main__":
    main()
