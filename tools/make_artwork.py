#!/usr/bin/env python3
"""Draws the programs' own bitmaps (24 bits per pixel, bottom-up BMP).

The pictures are generated: a sky gradient, a low sun and rows of wheat
ears swaying with the picture's index, so each resource looks different.
Usage: make_artwork.py <out.bmp> <width> <height> <seed>
"""
import math
import struct
import sys


def lerp(a, b, t):
    return int(a + (b - a) * t)


def draw(width, height, seed):
    top = [(40, 70, 160), (250, 170, 90), (30, 120, 170)][seed % 3]
    bottom = [(250, 210, 140), (120, 60, 110), (220, 240, 250)][seed % 3]
    sun_x, sun_y = width * (0.25 + 0.15 * (seed % 4)), height * 0.35
    sun_r = min(width, height) * 0.12
    ground = height * 0.68
    rows = []
    for y in range(height):
        row = bytearray()
        t = y / max(1, height - 1)
        for x in range(width):
            r, g, b = lerp(top[0], bottom[0], t), lerp(top[1], bottom[1], t), lerp(top[2], bottom[2], t)
            d = math.hypot(x - sun_x, y - sun_y)
            if d < sun_r:
                r, g, b = 255, 235, 170
            elif d < sun_r * 1.6:
                k = (d - sun_r) / (sun_r * 0.6)
                r, g, b = lerp(255, r, k), lerp(225, g, k), lerp(160, b, k)
            if y > ground:
                sway = math.sin(x * 0.09 + seed) * 6
                stalk = (x + int(sway * (y - ground) / height * 4)) % 11
                depth = (y - ground) / (height - ground)
                if stalk < 3:
                    r, g, b = lerp(230, 150, depth), lerp(190, 110, depth), lerp(80, 40, depth)
                else:
                    r, g, b = lerp(200, 110, depth), lerp(160, 80, depth), lerp(60, 30, depth)
            row += bytes((b, g, r))
        row += b"\0" * ((4 - len(row) % 4) % 4)
        rows.append(bytes(row))
    return rows


def main():
    out, width, height, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rows = draw(width, height, seed)
    pixels = b"".join(reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
