#!/usr/bin/env python3
"""Draws the page's icon (the shapes of web/icon.svg, on its 64-unit grid) as a PNG of SIZE
pixels a side, for the manifest's home-screen icons (some phones take no SVG icon).

Usage: icon_png.py SIZE OUTPUT"""
import struct
import sys
import zlib

BACK = (0x1D, 0x27, 0x33)
SHAPES = [  # drawn in order, as in icon.svg
    ("poly", [(22, 56), (29, 12), (35, 12), (42, 56)], (0x5B, 0x6B, 0x7C)),
    ("poly", [(31, 18), (33, 18), (33, 24), (31, 24)], (0xF2, 0xF2, 0xF2)),
    ("poly", [(31, 30), (33, 30), (33, 37), (31, 37)], (0xF2, 0xF2, 0xF2)),
    ("poly", [(31, 43), (33, 43), (33, 51), (31, 51)], (0xF2, 0xF2, 0xF2)),
    ("poly", [(12, 34), (28, 34), (25, 40), (15, 40)], (0xE0, 0x48, 0x3E)),
    ("circle", (45, 26, 6), (0xF2, 0xB6, 0x32)),
]


def inside_poly(pts, x, y):
    hit = False
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def inside_rounded(x, y, r=14, size=64):
    cx = min(max(x, r), size - r)
    cy = min(max(y, r), size - r)
    return 0 <= x <= size and 0 <= y <= size and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    if not inside_rounded(x, y):
        return None
    c = BACK
    for kind, geo, fill in SHAPES:
        if kind == "poly" and inside_poly(geo, x, y):
            c = fill
        elif kind == "circle" and (x - geo[0]) ** 2 + (y - geo[1]) ** 2 <= geo[2] ** 2:
            c = fill
    return c


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    size, out = int(sys.argv[1]), sys.argv[2]
    sub = 2  # samples a side per pixel
    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for px in range(size):
            acc, n = [0, 0, 0], 0
            for sy in range(sub):
                for sx in range(sub):
                    c = colour_at((px + (sx + 0.5) / sub) * 64 / size, (py + (sy + 0.5) / sub) * 64 / size)
                    if c:
                        n += 1
                        for i in range(3):
                            acc[i] += c[i]
            a = 255 * n // (sub * sub)
            rows += bytes([acc[0] // n, acc[1] // n, acc[2] // n, a] if n else [0, 0, 0, 0])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
