#!/usr/bin/env python3
"""Checks that the scalable icon draws the same picture as the 32x32 one: painting the
SVG's rectangles one unit per pixel must give the PNG's pixels exactly.

Usage: icon_test.py ICON.svg ICON.png
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

SIZE = 32
TRANSPARENT = (0, 0, 0, 0)


def png_pixels(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    pixels = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    # Fully transparent pixels carry no colour worth comparing.
    return [TRANSPARENT if p[3] == 0 else p for p in pixels]


def svg_pixels(path):
    root = ET.parse(path).getroot()
    if root.get("viewBox") != f"0 0 {SIZE} {SIZE}":
        sys.exit(f"FAIL the SVG's viewBox is not 0 0 {SIZE} {SIZE}")
    pixels = [TRANSPARENT] * (SIZE * SIZE)
    for rect in root.iter("{http://www.w3.org/2000/svg}rect"):
        x, y, width, height = (int(rect.get(name)) for name in ("x", "y", "width", "height"))
        colour = rect.get("fill").lstrip("#")
        rgba = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)) + (255,)
        for row in range(y, y + height):
            for column in range(x, x + width):
                pixels[row * SIZE + column] = rgba
    return pixels


def main():
    svg, png = sys.argv[1:3]
    drawn, picture = svg_pixels(svg), png_pixels(png)
    if len(picture) != SIZE * SIZE:
        print(f"FAIL the PNG is not {SIZE}x{SIZE}")
        return 1
    wrong = [(i % SIZE, i // SIZE) for i in range(SIZE * SIZE) if drawn[i] != picture[i]]
    if wrong:
        print(f"FAIL {len(wrong)} pixels differ, the first at {wrong[0]}")
        return 1
    print("ok   the scalable icon draws the 32x32 picture")
    return 0


if __name__ == "__main__":
    sys.exit(main())
