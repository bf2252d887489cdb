#!/usr/bin/env python3
"""Draws the program's icon, its blue arrow pointer and the empty-list picture
into resources/. The outputs are committed; run this only to redraw them."""
import math
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")


def ico_entry_bitmap(size, pixel):
    """A 32-bit BI_RGB icon image: header, bottom-up BGRA rows, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b""
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        bits = bytearray(mask_row)
        for x in range(size):
            if pixel(x, y)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + rows + mask


def write_icon_file(path, kind, images, hotspot=(0, 0)):
    """kind 1: icon, 2: cursor (planes/bitcount hold the hot spot)."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for size, blob in images:
        a, b = (1, 32) if kind == 1 else hotspot
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, a, b, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def flower(size):
    """A kapok blossom: five red petals around a golden heart."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy) / (size / 2.0)
        angle = math.atan2(dy, dx) + math.pi / 2
        petal = 0.55 + 0.45 * abs(math.cos(2.5 * angle))
        if r < 0.22:
            return (250, 200, 60, 255)
        if r < 0.95 * petal:
            shade = int(40 * r)
            return (215 - shade, 45, 35, 255)
        if r < 0.95 * petal + 0.07:
            return (140, 20, 20, 255)
        return (0, 0, 0, 0)

    return pixel


def arrow_polygon():
    return [(9, 5), (9, 26), (14, 21), (18, 29), (21, 28), (17, 20), (24, 20)]


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def arrow(x, y):
    poly = arrow_polygon()
    px, py = x + 0.5, y + 0.5
    if inside(poly, px, py):
        edge = not all(inside(poly, px + dx, py + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return (255, 255, 255, 255) if edge else (30, 110, 235, 255)
    return (0, 0, 0, 0)


def main():
    write_icon_file(os.path.join(RES, "app.ico"), 1, [(s, ico_entry_bitmap(s, flower(s))) for s in (16, 32, 48)])
    write_icon_file(os.path.join(RES, "blue_arrow.cur"), 2, [(32, ico_entry_bitmap(32, arrow))], hotspot=(9, 5))
    font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
    subprocess.run([
        "/usr/bin/convert", "-size", "406x223", "xc:#f7f9fc",
        # the face: round head, crossed-out eyes, open mouth
        "-fill", "#ffe3b3", "-stroke", "#8a5a2b", "-strokewidth", "3", "-draw", "circle 95,111 95,46",
        "-stroke", "#5b3a1a", "-strokewidth", "4",
        "-draw", "line 62,86 80,104", "-draw", "line 80,86 62,104",
        "-draw", "line 110,86 128,104", "-draw", "line 128,86 110,104",
        "-fill", "#7a2e1f", "-strokewidth", "3", "-draw", "ellipse 95,140 16,13 0,360",
        "-fill", "#e07a5f", "-stroke", "none", "-draw", "ellipse 95,147 9,5 0,360",
        # the sentence, in three lines
        "-font", font, "-fill", "#33475b", "-pointsize", "19",
        "-draw", "text 182,82 '你还没有挂载皮肤哦！'",
        "-draw", "text 182,116 '把皮肤包拖入此处'",
        "-draw", "text 182,150 '就可以完成挂载啦！'",
        "-type", "TrueColor", "BMP3:" + os.path.join(RES, "empty_list.bmp"),
    ], check=True)


if __name__ == "__main__":
    main()
