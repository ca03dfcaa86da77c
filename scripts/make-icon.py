#!/usr/bin/env python3
"""Draws the program's window icon (64 x 64 PNG) into resources/pictures/100-window-icon.png:
a dark blue rounded square with a light ring and a white "V". Standard library only:
    python3 scripts/make-icon.py
Each pixel is sampled 4 x 4 times for smooth edges; the output is byte-for-byte repeatable.
"""
import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4
BACKGROUND = (24, 40, 84)
RING = (110, 170, 230)
MARK = (245, 248, 255)


def rounded_square(x, y):
    r = 12.0
    cx = min(max(x, r + 2), SIZE - r - 2)
    cy = min(max(y, r + 2), SIZE - r - 2)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(x, y):
    d = math.hypot(x - SIZE / 2, y - SIZE / 2)
    return 22.0 <= d <= 25.5


def near_segment(x, y, ax, ay, bx, by, half_width):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= half_width


def vee(x, y):
    return near_segment(x, y, 20, 20, 32, 45, 3.6) or near_segment(x, y, 44, 20, 32, 45, 3.6)


def pixel(px, py):
    coverage = {"square": 0, "ring": 0, "vee": 0}
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if rounded_square(x, y):
                coverage["square"] += 1
                if vee(x, y):
                    coverage["vee"] += 1
                elif ring(x, y):
                    coverage["ring"] += 1
    n = float(SAMPLES * SAMPLES)
    square = coverage["square"] / n
    if square == 0:
        return (0, 0, 0, 0)
    ring_part, vee_part = coverage["ring"] / n, coverage["vee"] / n
    base_part = square - ring_part - vee_part
    colour = [
        (BACKGROUND[i] * base_part + RING[i] * ring_part + MARK[i] * vee_part) / square
        for i in range(3)
    ]
    return tuple(int(round(c)) for c in colour) + (int(round(255 * square)),)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    path = os.path.join(os.path.dirname(__file__), "..", "resources", "pictures", "100-window-icon.png")
    with open(path, "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
