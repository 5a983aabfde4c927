"""The seven system-view symbols, drawn from simple shapes.

Each symbol is a set of shapes in pixel coordinates (y grows downwards) filled
in one dark grey on a transparent ground; every pixel is sampled 4 x 4 times
so that edges come out smooth. The images are RGBA PNGs at the sizes the
system-view components expect.
"""

import math
import struct
import zlib

INK = (0x32, 0x32, 0x32)
SAMPLES = 4


# Shapes: each is a function (x, y) -> whether the point is inside.

def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
    return inside


def polyline(points, width):
    parts = [segment(*a, *b, width) for a, b in zip(points, points[1:])]
    return lambda x, y: any(part(x, y) for part in parts)


def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) <= radius


def arc(cx, cy, radius, width, start, end):
    """A ring from angle start to end in degrees (0 points right, 90 down)."""
    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx))
        return abs(math.hypot(x - cx, y - cy) - radius) <= width / 2 and start <= angle <= end
    return inside


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, width):
    return polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width)


def polygon(points):
    def inside(x, y):
        result = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def sine_wave(x0, x1, middle, height, width):
    steps = 24
    points = [(x0 + (x1 - x0) * i / steps, middle - height * math.sin(2 * math.pi * i / steps)) for i in range(steps + 1)]
    return polyline(points, width)


SYMBOLS = {
    "Amplifier_Symbol": (30, 24, [
        frame(1, 1, 29, 23, 1.5),
        polygon([(9, 5), (9, 19), (22, 12)]),
        segment(3, 12, 9, 12, 1.5),
        segment(22, 12, 27, 12, 1.5),
    ]),
    "Audio_Symbol": (30, 30, [
        arc(15, 15, 13, 1.5, -180, 180),
        sine_wave(6, 24, 15, 6, 1.8),
    ]),
    "Dante_Symbol": (40, 30, [
        frame(1, 1, 39, 29, 1.5),
        segment(11, 8, 11, 22, 2.5),
        segment(11, 8, 15, 8, 2.5),
        segment(11, 22, 15, 22, 2.5),
        arc(15, 15, 7, 2.5, -90, 90),
        disc(29, 9, 1.8),
        disc(29, 15, 1.8),
        disc(29, 21, 1.8),
    ]),
    "Logic_Symbol": (30, 30, [
        frame(1, 1, 29, 29, 1.5),
        polyline([(4, 20), (9, 20), (9, 10), (15, 10), (15, 20), (21, 20), (21, 10), (26, 10)], 2),
    ]),
    "Mic_Symbol": (30, 30, [
        disc(15, 7, 4),
        disc(15, 13, 4),
        box(11, 7, 19, 13),
        arc(15, 12, 8, 1.6, 0, 180),
        segment(15, 20, 15, 26, 1.8),
        segment(9, 27, 21, 27, 2),
    ]),
    "Network_Symbol": (30, 30, [
        frame(11, 2, 19, 9, 1.5),
        frame(2, 21, 10, 28, 1.5),
        frame(20, 21, 28, 28, 1.5),
        polyline([(15, 9), (15, 15)], 1.6),
        polyline([(6, 21), (6, 15), (24, 15), (24, 21)], 1.6),
    ]),
    "Speaker_Symbol": (30, 30, [
        box(5, 11, 10, 19),
        polygon([(10, 11), (17, 5), (17, 25), (10, 19)]),
        arc(17, 15, 6, 1.6, -45, 45),
        arc(17, 15, 10, 1.6, -45, 45),
    ]),
}


def coverage(shapes, px, py):
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = px + (i + 0.5) / SAMPLES
            y = py + (j + 0.5) / SAMPLES
            if any(shape(x, y) for shape in shapes):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(width, height, shapes):
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            row += bytes(INK) + bytes([round(255 * coverage(shapes, px, py))])
        rows.append(bytes(row))
    return png(width, height, rows)


def draw_all():
    """Every symbol as (resource file name without extension, PNG bytes), by name."""
    return [(name, draw(*SYMBOLS[name])) for name in sorted(SYMBOLS)]
