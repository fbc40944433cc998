#!/usr/bin/env python3
"""Draws the wizard's artwork as Windows bitmaps and an icon (standard library only).

    python3 make_art.py      # rewrites the .bmp and .ico files beside this script

The pictures are plain geometric shapes in the system's blue and teal: the side
picture of the wizard, the small picture under it, the button glyphs (16 x 16,
magenta is transparent) and the program's icon.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = [[color for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, color, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            a = min(a, 1.0)
            old = self.px[y][x]
            self.px[y][x] = tuple(round(o * (1 - a) + c * a) for o, c in zip(old, color))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = tuple(round(a * (1 - t) + b * t) for a, b in zip(top, bottom))
            for x in range(self.w):
                self.px[y][x] = c

    def ring(self, cx, cy, r, width, color):
        for y in range(self.h):
            for x in range(self.w):
                d = abs(math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r)
                self.blend(x, y, color, width / 2 + 0.5 - d)

    def disc(self, cx, cy, r, color):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, color, r + 0.5 - d)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = color

    def line(self, x0, y0, x1, y1, width, color, hard=False):
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                dx, dy = x1 - x0, y1 - y0
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                a = width / 2 + 0.5 - d
                if hard:
                    if a >= 0.5:
                        self.px[y][x] = color
                else:
                    self.blend(x, y, color, a)

    def bmp8(self, name):
        """A 256-colour bitmap: a third of the 24-bit one's size in setup.exe. The
        palette holds the most frequent colours; the rare rest (edge shades) take
        the nearest of them."""
        counts = {}
        for y in range(self.h):
            for c in self.px[y]:
                counts[c] = counts.get(c, 0) + 1
        palette = sorted(counts, key=lambda c: (-counts[c], c))[:256]
        index = {c: i for i, c in enumerate(palette)}
        for c in counts:
            if c not in index:
                index[c] = min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, palette[i])))
        row = (self.w + 3) & ~3
        data = b""
        for y in reversed(range(self.h)):
            data += bytes(index[c] for c in self.px[y]) + b"\0" * (row - self.w)
        colours = b"".join(struct.pack("BBBB", c[2], c[1], c[0], 0) for c in palette)
        offset = 54 + len(colours)
        head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(head + info + colours + data)

    def bmp(self, name):
        row = (self.w * 3 + 3) & ~3
        data = b""
        for y in reversed(range(self.h)):
            line = b"".join(struct.pack("BBB", c[2], c[1], c[0]) for c in self.px[y])
            data += line + b"\0" * (row - self.w * 3)
        head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(head + info + data)


def ico(name, canvases):
    """An icon with one 16-colour image per canvas (the icon's few flat colours
    fit, and it is a fifth of a 32-bit icon's size); magenta pixels are
    transparent."""
    images = []
    for c in canvases:
        palette = sorted({p for row in c.px for p in row if p != MAGENTA})
        assert len(palette) <= 16, "the icon has more than 16 colours"
        palette += [(0, 0, 0)] * (16 - len(palette))
        index = {p: i for i, p in enumerate(palette)}
        xor_row = ((c.w * 4 + 31) // 32) * 4
        xor = b""
        for y in reversed(range(c.h)):
            nibbles = [0 if p == MAGENTA else index[p] for p in c.px[y]]
            row = bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, c.w, 2))
            xor += row + b"\0" * (xor_row - len(row))
        mask_row = ((c.w + 31) // 32) * 4
        mask = b""
        for y in reversed(range(c.h)):
            bits = 0
            row = b""
            for x, p in enumerate(c.px[y]):
                bits = (bits << 1) | (1 if p == MAGENTA else 0)
                if x % 8 == 7:
                    row += bytes([bits])
                    bits = 0
            mask += row + b"\0" * (mask_row - len(row))
        colours = b"".join(struct.pack("BBBB", p[2], p[1], p[0], 0) for p in palette)
        info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
        images.append((c, info + colours + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, blob in images:
        out += struct.pack("<BBBBHHII", c.w, c.h, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    for _, blob in images:
        out += blob
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


BLUE = (24, 72, 140)
TEAL = (30, 150, 160)
WHITE = (255, 255, 255)
GREEN = (40, 140, 60)
RED = (190, 40, 40)


def side():
    c = Canvas(118, 239, BLUE)
    c.gradient((20, 50, 110), TEAL)
    c.ring(59, 70, 30, 7, WHITE)
    c.line(78, 89, 92, 104, 7, WHITE)
    # a stack of three boxes: the system's files arriving
    for i, y in enumerate((150, 172, 194)):
        c.rect(29 + i * 4, y, 89 - i * 4, y + 16, (235, 245, 250))
        c.rect(29 + i * 4, y + 16, 89 - i * 4, y + 18, (20, 60, 100))
    c.bmp8("side.bmp")


def logo():
    c = Canvas(191, 57, (240, 240, 240))
    c.disc(28, 28, 22, BLUE)
    c.ring(28, 26, 11, 4, WHITE)
    c.line(34, 32, 41, 39, 4, WHITE)
    c.rect(60, 16, 180, 26, BLUE)
    c.rect(60, 32, 150, 38, TEAL)
    c.rect(60, 42, 130, 45, (150, 170, 190))
    c.bmp8("logo.bmp")


def glyph(name, draw):
    c = Canvas(16, 16, MAGENTA)
    draw(c)
    c.bmp(name)


def arrow_right(c):
    c.line(2, 8, 12, 8, 3, GREEN, hard=True)
    c.line(8, 3, 13, 8, 3, GREEN, hard=True)
    c.line(8, 13, 13, 8, 3, GREEN, hard=True)


def arrow_left(c):
    c.line(4, 8, 14, 8, 3, BLUE, hard=True)
    c.line(8, 3, 3, 8, 3, BLUE, hard=True)
    c.line(8, 13, 3, 8, 3, BLUE, hard=True)


def cross(c):
    c.line(3, 3, 13, 13, 3, RED, hard=True)
    c.line(13, 3, 3, 13, 3, RED, hard=True)


def check(c):
    c.line(2, 8, 6, 12, 3, GREEN, hard=True)
    c.line(6, 12, 14, 3, 3, GREEN, hard=True)


def icon():
    images = []
    for size in (32, 16):
        c = Canvas(size, size, MAGENTA)
        s = size / 32
        c.rect(round(3 * s), round(3 * s), round(29 * s), round(29 * s), BLUE)
        c.rect(round(6 * s), round(18 * s), round(26 * s), round(26 * s), (235, 245, 250))
        c.line(16 * s, 5 * s, 16 * s, 14 * s, max(2, 3 * s), WHITE, hard=True)
        c.line(11 * s, 10 * s, 16 * s, 15 * s, max(2, 3 * s), WHITE, hard=True)
        c.line(21 * s, 10 * s, 16 * s, 15 * s, max(2, 3 * s), WHITE, hard=True)
        images.append(c)
    ico("setup.ico", images)


side()
logo()
glyph("glyph_ok.bmp", arrow_right)
glyph("glyph_back.bmp", arrow_left)
glyph("glyph_cancel.bmp", cross)
glyph("glyph_confirm.bmp", check)
icon()
