#!/usr/bin/env python3
"""Makes the player's icon, a glowing lantern on a night-blue tile, as the PNG files
packaging/icons/kessary-64.png and kessary-256.png.

Each size is drawn on its own from the same shapes (in units of the tile's side) and
smoothed by sampling every pixel several times, so the small icon stays sharp.
Only Python's standard library. Run it from anywhere: python3 tools/make_icon.py
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
SIZES = (64, 256)
SAMPLES = 4  # per side of a pixel

NIGHT_TOP = (18, 22, 62)
NIGHT_BOTTOM = (34, 52, 96)
GLOW = (255, 196, 90)
FRAME = (72, 54, 40)
GLASS = (255, 232, 150)
FLAME_OUT = (255, 150, 40)
FLAME_IN = (255, 245, 200)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_flame(x, y, top, bottom, half_width):
    """A drop of flame: pointed at the top, round at the bottom."""
    if not top <= y <= bottom:
        return False
    t = (y - top) / (bottom - top)
    # t ** 0.6 * (1 - t) ** 0.4 peaks at t = 0.6, where it is 0.6 ** 0.6 * 0.4 ** 0.4.
    width = half_width * t ** 0.6 * (1 - t) ** 0.4 / (0.6 ** 0.6 * 0.4 ** 0.4)
    return abs(x - 0.5) <= width


def sample(x, y):
    """The colour (r, g, b, a) at the point (x, y) of the unit tile."""
    if not in_rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.18):
        return (0, 0, 0, 0)
    colour = mix(NIGHT_TOP, NIGHT_BOTTOM, y)
    # The lantern's light on the night around it.
    distance = math.hypot(x - 0.5, (y - 0.56) * 1.1)
    colour = mix(colour, GLOW, 0.85 * math.exp(-(distance / 0.2) ** 2))
    # Handle: a ring above the cap.
    ring = math.hypot(x - 0.5, (y - 0.2) * 1.2)
    if 0.07 <= ring <= 0.1 and y <= 0.22:
        return FRAME + (255,)
    # Cap and base.
    if in_rounded_rect(x, y, 0.34, 0.2, 0.66, 0.29, 0.03):
        return FRAME + (255,)
    if in_rounded_rect(x, y, 0.32, 0.76, 0.68, 0.84, 0.03):
        return FRAME + (255,)
    # Glass with its side bars; the flame inside.
    if 0.36 <= x <= 0.64 and 0.28 <= y <= 0.77:
        if x <= 0.39 or x >= 0.61:
            return FRAME + (255,)
        if in_flame(x, y, 0.5, 0.66, 0.04):
            return FLAME_IN + (255,)
        if in_flame(x, y, 0.4, 0.68, 0.075):
            return FLAME_OUT + (255,)
        return mix(GLASS, GLOW, abs(x - 0.5) * 6) + (255,)
    return colour + (255,)


def render(size):
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = sample((px * SAMPLES + sx + 0.5) * step,
                                        (py * SAMPLES + sy + 0.5) * step)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] / (SAMPLES * SAMPLES)
            colour = [round(c / total[3]) if total[3] else 0 for c in total[:3]]
            row += bytes(colour + [round(alpha)])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    pixels = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(OUT, f"kessary-{size}.png"), size, render(size))


if __name__ == "__main__":
    main()
