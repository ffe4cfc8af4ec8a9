#!/usr/bin/env python3
"""Draws the app's icon: a high-roof van in side view on an orange tile.

    python3 tools/appicon/generate_app_icon.py [OUTPUT.png]

writes Trailwick3D/trailwick3d.png (default), 128 x 128 RGBA. Shapes are
described as signed distances and sampled 4 x 4 per pixel, so edges are
smooth; the output is byte-for-byte reproducible.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4

ORANGE_TOP = (255, 170, 40)
ORANGE_BOTTOM = (240, 120, 0)
BODY = (250, 250, 246)
GLASS = (40, 56, 72)
TYRE = (28, 28, 30)
HUB = (190, 192, 196)
ROAD = (120, 62, 0)


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rectangle with rounded corners (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def half_plane(x, y, ax, ay, bx, by):
    """Negative on the left of the line from a to b."""
    nx, ny = by - ay, -(bx - ax)
    length = math.hypot(nx, ny)
    return ((x - ax) * nx + (y - ay) * ny) / length


def shade(x, y):
    """Colour and alpha of the icon at (x, y), y downwards, in pixels."""
    tile = rounded_box(x, y, 4, 4, 124, 124, 26)
    if tile > 0:
        return (0, 0, 0, 0)
    t = (y - 4) / 120
    colour = tuple(round(a + (b - a) * t) for a, b in zip(ORANGE_TOP, ORANGE_BOTTOM))
    # Road line under the wheels.
    if 95 <= y <= 99 and 14 <= x <= 114:
        colour = ROAD
    # Body: a tall box whose top front corner is cut into the windscreen's slope.
    slope = half_plane(x, y, 94, 34, 114, 62)
    if max(rounded_box(x, y, 16, 34, 112, 90, 8), slope) < 0:
        colour = BODY
    # Windows: the cab's windscreen along the slope and a side window over the galley.
    windscreen = max(rounded_box(x, y, 88, 40, 110, 62, 3), slope + 4)
    if windscreen < 0:
        colour = GLASS
    if rounded_box(x, y, 52, 44, 82, 60, 4) < 0:
        colour = GLASS
    # Wheels.
    for cx in (36, 92):
        if circle(x, y, cx, 90, 11) < 0:
            colour = TYRE
        if circle(x, y, cx, 90, 5) < 0:
            colour = HUB
    return colour + (255,)


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(round(acc[i] / acc[3]) for i in range(3)) + bytes([round(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "Trailwick3D", "trailwick3d.png")
    with open(target, "wb") as f:
        f.write(png(SIZE, SIZE, render()))
    print("wrote %s" % os.path.normpath(target))


if __name__ == "__main__":
    main()
