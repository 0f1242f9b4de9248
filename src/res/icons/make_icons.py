#!/usr/bin/env python3
"""Draws the text view's pixel icons and writes them as PNG files beside this script.

margin_icons.png: 14 icons of 16 x 16 on white (white is drawn transparent). Icons 3 to 11
are bookmarks 1 to 9, icon 12 is bookmark 0; the others mark line states the editor does
not use today. margin_cursor.png: the pointer over the selection margin, an arrow that
points up and to the right (hot spot at its tip, see text_view_widget.cpp).

Plain Python, no imaging library: the pictures are pixel art and PNG is easy to write.
"""
import os
import struct
import zlib

WHITE = (255, 255, 255)
# Digits must not be pure white, or they would vanish with the transparent colour.
DIGIT = (250, 250, 250)
RIBBON = (30, 100, 210)
RIBBON_EDGE = (10, 50, 130)

DIGITS = {
    '0': [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    '3': ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '5': ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    '6': ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    '7': ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    '8': [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    '9': [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
}

# The usual arrow pointer, tip at the top left; mirrored below. B outline, W fill.
ARROW = [
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWWWWWB",
    "BWWWWWWWWB",
    "BWWWWWBBBBB",
    "BWWBWWB",
    "BWB BWWB",
    "BB  BWWB",
    "B    BWWB",
    "     BWWB",
    "      BB",
]
CURSOR_SIZE = 32
CURSOR_TIP_X = 16  # must match the hot spot in text_view_widget.cpp


def write_png(path, width, height, pixels, alpha):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw.extend(px)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def canvas(width, height, color):
    return [[color] * width for _ in range(height)]


def ribbon(img, ox, digit):
    """A bookmark ribbon with a notched tail, the digit (if any) on it in light grey."""
    for y in range(1, 15):
        for x in range(3, 13):
            notch = {12: (7, 8), 13: (6, 9), 14: (5, 10)}.get(y)
            if notch and notch[0] <= x <= notch[1]:
                continue
            edge = x in (3, 12) or y == 1 or (notch and x in (notch[0] - 1, notch[1] + 1))
            img[y][ox + x] = RIBBON_EDGE if edge else RIBBON
    if digit is not None:
        for dy, line in enumerate(DIGITS[digit]):
            for dx, c in enumerate(line):
                if c == "#":
                    img[3 + dy][ox + 5 + dx] = DIGIT


def disc(img, ox, color):
    for y in range(16):
        for x in range(16):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 5.5 ** 2:
                img[y][ox + x] = color


def arrow_right(img, ox, color):
    for y in range(3, 13):
        for x in range(2, 14):
            half = 5 - abs(y - 7.5) + 0.5
            if (x < 8 and 5 <= y <= 10) or (x >= 8 and x - 8 <= half):
                img[y][ox + x] = color


def cross(img, ox, color):
    for i in range(3, 13):
        for w in (0, 1):
            img[i][ox + i + w - 0] = color
            img[i][ox + 15 - i - w] = color


def margin_icons():
    count, size = 14, 16
    img = canvas(count * size, size, WHITE)
    arrow_right(img, 0 * size, (230, 200, 0))   # 0: current line
    disc(img, 1 * size, (200, 30, 30))          # 1: break point
    cross(img, 2 * size, (200, 30, 30))         # 2: error
    for n in range(1, 10):                      # 3..11: bookmarks 1..9
        ribbon(img, (n + 2) * size, str(n))
    ribbon(img, 12 * size, "0")                 # 12: bookmark 0
    ribbon(img, 13 * size, None)                # 13: unnumbered bookmark
    return count * size, size, img


def margin_cursor():
    img = canvas(CURSOR_SIZE, CURSOR_SIZE, (0, 0, 0, 0))
    width = max(len(r) for r in ARROW)
    left = CURSOR_TIP_X - (width - 1)
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row.ljust(width)):
            mx = left + (width - 1 - x)
            if c == "B":
                img[y][mx] = (0, 0, 0, 255)
            elif c == "W":
                img[y][mx] = (255, 255, 255, 255)
    return CURSOR_SIZE, CURSOR_SIZE, img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    w, h, px = margin_icons()
    write_png(os.path.join(here, "margin_icons.png"), w, h, px, alpha=False)
    w, h, px = margin_cursor()
    write_png(os.path.join(here, "margin_cursor.png"), w, h, px, alpha=True)
