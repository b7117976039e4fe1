#!/usr/bin/env python3
"""Makes the player's icon, a glowing lantern on a night-blue tile: the PNG files
packaging/icons/kessary-SIZE.png for each size a desktop's icon theme asks for, and the
scalable packaging/icons/kessary.svg.

Each size is drawn on its own from the same shapes (in units of the tile's side) and
smoothed by sampling every pixel several times, so the small icons stay sharp; the SVG
states the same shapes as paths and gradients.
Only Python's standard library. Run it from anywhere: python3 tools/make_icon.py
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per side of a pixel

NIGHT_TOP = (18, 22, 62)
NIGHT_BOTTOM = (34, 52, 96)
GLOW = (255, 196, 90)
FRAME = (72, 54, 40)
GLASS = (255, 232, 150)
FLAME_OUT = (255, 150, 40)
FLAME_IN = (255, 245, 200)

# The shapes, in units of the tile's side: rounded boxes as (left, top, right, bottom, radius).
TILE = (0.03, 0.03, 0.97, 0.97, 0.18)
CAP = (0.34, 0.2, 0.66, 0.29, 0.03)
BASE = (0.32, 0.76, 0.68, 0.84, 0.03)
GLASS_BOX = (0.36, 0.28, 0.64, 0.77)
BAR = 0.03  # width of the glass's side bars
GLASS_EDGE = 6  # the glass turns to the glow by this much per unit from its middle
# The lantern's light: a gaussian of this strength and radius, squeezed vertically.
GLOW_CENTRE = (0.5, 0.56)
GLOW_STRENGTH = 0.85
GLOW_RADIUS = 0.2
GLOW_SQUEEZE = 1.1
# The handle: a ring above the cap, squeezed vertically, cut off below its bottom edge.
RING_CENTRE = (0.5, 0.2)
RING_RADII = (0.07, 0.1)
RING_SQUEEZE = 1.2
RING_BOTTOM = 0.22
# Flames as (top, bottom, half width), the outer one first.
FLAMES = ((0.4, 0.68, 0.075, FLAME_OUT), (0.5, 0.66, 0.04, FLAME_IN))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def flame_half_width(t, half_width):
    """A drop of flame at the fraction t of its height: pointed at the top, round at the
    bottom. t ** 0.6 * (1 - t) ** 0.4 peaks at t = 0.6, where it is 0.6 ** 0.6 * 0.4 ** 0.4."""
    return half_width * t ** 0.6 * (1 - t) ** 0.4 / (0.6 ** 0.6 * 0.4 ** 0.4)


def in_flame(x, y, top, bottom, half_width):
    if not top <= y <= bottom:
        return False
    return abs(x - 0.5) <= flame_half_width((y - top) / (bottom - top), half_width)


def glow(distance):
    return GLOW_STRENGTH * math.exp(-(distance / GLOW_RADIUS) ** 2)


def sample(x, y):
    """The colour (r, g, b, a) at the point (x, y) of the unit tile."""
    if not in_rounded_rect(x, y, *TILE):
        return (0, 0, 0, 0)
    colour = mix(NIGHT_TOP, NIGHT_BOTTOM, y)
    distance = math.hypot(x - GLOW_CENTRE[0], (y - GLOW_CENTRE[1]) * GLOW_SQUEEZE)
    colour = mix(colour, GLOW, glow(distance))
    ring = math.hypot(x - RING_CENTRE[0], (y - RING_CENTRE[1]) * RING_SQUEEZE)
    if RING_RADII[0] <= ring <= RING_RADII[1] and y <= RING_BOTTOM:
        return FRAME + (255,)
    if in_rounded_rect(x, y, *CAP) or in_rounded_rect(x, y, *BASE):
        return FRAME + (255,)
    left, top, right, bottom = GLASS_BOX
    if left <= x <= right and top <= y <= bottom:
        if x <= left + BAR or x >= right - BAR:
            return FRAME + (255,)
        for flame_top, flame_bottom, half_width, flame in reversed(FLAMES):
            if in_flame(x, y, flame_top, flame_bottom, half_width):
                return flame + (255,)
        return mix(GLASS, GLOW, abs(x - 0.5) * GLASS_EDGE) + (255,)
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


def hex_colour(colour):
    return "#%02x%02x%02x" % tuple(round(c) for c in colour)


def svg_rounded_rect(box, fill):
    left, top, right, bottom, radius = box
    return (f'<rect x="{left}" y="{top}" width="{right - left:.4g}" height="{bottom - top:.4g}" '
            f'rx="{radius}" fill="{fill}"/>')


def svg_flame(top, bottom, half_width, colour, points=48):
    """The flame as a polygon through its outline, down the right side and up the left."""
    side = []
    for i in range(points + 1):
        t = i / points
        side.append((flame_half_width(t, half_width), top + (bottom - top) * t))
    outline = [(0.5 + w, y) for w, y in side] + [(0.5 - w, y) for w, y in reversed(side)]
    path = " ".join(f"{x:.5f},{y:.5f}" for x, y in outline)
    return f'<polygon points="{path}" fill="{hex_colour(colour)}"/>'


def svg():
    """The same icon as shapes: 1 unit is the tile's side."""
    left, top, right, bottom = GLASS_BOX
    glow_stops = "".join(
        f'<stop offset="{i / 10}" stop-color="{hex_colour(GLOW)}" '
        f'stop-opacity="{glow(i / 10 * 2.5 * GLOW_RADIUS):.4f}"/>' for i in range(11))
    # The glass's colour grows linearly with the distance from its middle, so three stops
    # give it exactly.
    edge = hex_colour(mix(GLASS, GLOW, (0.5 - left - BAR) * GLASS_EDGE))
    ring_radius = sum(RING_RADII) / 2
    ring_width = RING_RADII[1] - RING_RADII[0]
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">',
        "<defs>",
        '<linearGradient id="night" x1="0" y1="0" x2="0" y2="1" gradientUnits="userSpaceOnUse">'
        f'<stop offset="0" stop-color="{hex_colour(NIGHT_TOP)}"/>'
        f'<stop offset="1" stop-color="{hex_colour(NIGHT_BOTTOM)}"/></linearGradient>',
        f'<radialGradient id="glow" cx="0" cy="0" r="{2.5 * GLOW_RADIUS}" '
        'gradientUnits="userSpaceOnUse" gradientTransform="translate('
        f'{GLOW_CENTRE[0]} {GLOW_CENTRE[1]}) scale(1 {1 / GLOW_SQUEEZE:.6f})">'
        f"{glow_stops}</radialGradient>",
        f'<linearGradient id="glass" x1="{left + BAR}" y1="0" x2="{right - BAR}" y2="0" '
        f'gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="{edge}"/>'
        f'<stop offset="0.5" stop-color="{hex_colour(GLASS)}"/>'
        f'<stop offset="1" stop-color="{edge}"/></linearGradient>',
        f'<clipPath id="handle"><rect x="0" y="0" width="1" height="{RING_BOTTOM}"/></clipPath>',
        "</defs>",
        svg_rounded_rect(TILE, "url(#night)"),
        svg_rounded_rect(TILE, "url(#glow)"),
        f'<rect x="{left}" y="{top}" width="{right - left:.4g}" height="{bottom - top:.4g}" '
        f'fill="{hex_colour(FRAME)}"/>',
        f'<rect x="{left + BAR}" y="{top}" width="{right - left - 2 * BAR:.4g}" '
        f'height="{bottom - top:.4g}" fill="url(#glass)"/>',
        *(svg_flame(t, b, w, c) for t, b, w, c in FLAMES),
        svg_rounded_rect(CAP, hex_colour(FRAME)),
        svg_rounded_rect(BASE, hex_colour(FRAME)),
        f'<g clip-path="url(#handle)"><ellipse cx="{RING_CENTRE[0]}" cy="{RING_CENTRE[1]}" '
        f'rx="{ring_radius}" ry="{ring_radius / RING_SQUEEZE:.6f}" fill="none" '
        f'stroke="{hex_colour(FRAME)}" stroke-width="{ring_width:.4g}"/></g>',
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(OUT, f"kessary-{size}.png"), size, render(size))
    with open(os.path.join(OUT, "kessary.svg"), "w", encoding="utf-8") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
