"""The device icons and the wall-panel pictures, drawn from simple shapes.

Besides the icons the device definitions name, the ones the views name in
code: device_default, device_dante, device_tavrin and device_ip232, and the
icons of the audio-network devices of other makers that the Dante
manufacturer table names (a badge in a colour of each maker's own).

An image is a list of layers, each a shape and an RGBA colour, painted in
order over a transparent ground. A shape knows its bounding box, so only the
pixels inside it are sampled (2 x 2 times each, enough for small icons and
fast enough for the 400 x 400 pictures). Icons show a device's front as the
device views draw it; the pictures show a wall panel's face plate with its
buttons and knob, in the size of the panel editor.
"""

import math

import symbols

SAMPLES = 2

BODY = (0x3a, 0x3d, 0x42, 255)
FACE = (0x5a, 0x5f, 0x66, 255)
LIGHT = (0xd8, 0xdb, 0xde, 255)
PLATE = (0xee, 0xef, 0xf0, 255)
EDGE = (0xb4, 0xb8, 0xbc, 255)
GREEN = (0x3c, 0xc8, 0x5a, 255)
BLUE = (0x3c, 0x8c, 0xdc, 255)
AMBER = (0xf0, 0xa8, 0x28, 255)
RED = (0xd8, 0x3c, 0x3c, 255)
DARK = (0x24, 0x26, 0x29, 255)
PURPLE = (0x8c, 0x5a, 0xc8, 255)
TEAL = (0x28, 0xb4, 0xaa, 255)
SILVER = (0xa0, 0xa6, 0xac, 255)


class Shape:
    def __init__(self, box, inside, cores=()):
        self.box = box          # x0, y0, x1, y1 in pixels
        self.inside = inside
        self.cores = cores      # boxes wholly inside the shape, filled without sampling

    def covers(self, px, py):
        return any(x0 <= px and px + 1 <= x1 and y0 <= py and py + 1 <= y1 for x0, y0, x1, y1 in self.cores)


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= radius
    return Shape((x0, y0, x1, y1), inside, ((x0 + radius, y0, x1 - radius, y1), (x0, y0 + radius, x1, y1 - radius)))


def rect(x0, y0, x1, y1):
    return rounded(x0, y0, x1, y1, 0)


def circle(cx, cy, radius):
    half = radius / math.sqrt(2)
    return Shape((cx - radius, cy - radius, cx + radius, cy + radius),
                 lambda x, y: math.hypot(x - cx, y - cy) <= radius, ((cx - half, cy - half, cx + half, cy + half),))


def line(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
    half = width / 2
    return Shape((min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half), inside)


def paint(width, height, layers):
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    for shape, colour in layers:
        x0, y0, x1, y1 = shape.box

        for py in range(max(0, int(y0)), min(height, int(math.ceil(y1)) + 1)):
            row = pixels[py]

            for px in range(max(0, int(x0)), min(width, int(math.ceil(x1)) + 1)):
                if shape.covers(px, py):
                    row[px] = colour if colour[3] == 255 else over(row[px], colour, 1)
                    continue

                hits = sum(1 for i in range(SAMPLES) for j in range(SAMPLES)
                           if shape.inside(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES))

                if hits:
                    row[px] = over(row[px], colour, hits / (SAMPLES * SAMPLES))

    return symbols.png(width, height, [bytes(value for pixel in row for value in pixel) for row in pixels])


def over(below, colour, coverage):
    """colour at the coverage laid over below (straight alpha)."""
    alpha = colour[3] / 255 * coverage
    under = below[3] / 255 * (1 - alpha)
    total = alpha + under

    if total == 0:
        return (0, 0, 0, 0)

    mixed = tuple(round((colour[k] * alpha + below[k] * under) / total) for k in range(3))
    return mixed + (round(total * 255),)


#==============================================================================
# Icons

def rack_front(width, height, leds):
    """A 19-inch front: body, a face strip and a row of status lights."""
    layers = [(rounded(0, 0, width, height, 2), BODY), (rect(3, 2, width * 0.3, height - 2), FACE)]
    step = (width * 0.6) / (len(leds) + 1)

    for i, colour in enumerate(leds):
        layers.append((circle(width * 0.35 + step * (i + 1), height / 2, min(height / 5, 2.5)), colour))

    return layers


def panel_face(width, height, buttons, knob):
    """A wall or touch panel seen from the front: a plate with its controls."""
    layers = [(rounded(0, 0, width, height, min(width, height) / 8), EDGE),
              (rounded(1.5, 1.5, width - 1.5, height - 1.5, min(width, height) / 8), PLATE)]

    for x0, y0, x1, y1 in buttons:
        layers.append((rounded(x0, y0, x1, y1, 2), FACE))

    if knob:
        cx, cy, radius = knob
        layers += [(circle(cx, cy, radius), DARK), (line(cx, cy, cx, cy - radius * 0.8, max(1.5, radius / 5)), LIGHT)]

    return layers


def screen(width, height, margin):
    return [(rounded(0, 0, width, height, 4), BODY), (rect(margin, margin, width - margin, height - margin), BLUE)]


def maker_badge(width, height, colour):
    """A third-party device: a plain box with its maker's colour band."""
    return [(rounded(0, 0, width, height, 2), DARK), (rect(2, 2, width * 0.25, height - 2), colour),
            (rect(width * 0.3, height / 2 - 1, width - 4, height / 2 + 1), FACE)]


ICONS = {
    "device_default": (150, 15, rack_front(150, 15, [GREEN])),
    "device_halvoran": (150, 15, rack_front(150, 15, [GREEN, AMBER, BLUE])),
    "device_dravik": (150, 14, rack_front(150, 14, [GREEN, GREEN, AMBER, BLUE])),
    "device_dante": (52, 15, rack_front(52, 15, [RED])),
    "device_generic": (70, 15, rack_front(70, 15, [AMBER])),
    "device_sitemanager": (150, 15, rack_front(150, 15, [BLUE, BLUE])),
    "device_tavrin": (66, 20, rack_front(66, 20, [GREEN, BLUE])),
    "device_ip232": (50, 20, rack_front(50, 20, [AMBER, GREEN])),
    "device_dravik_control": (69, 50, panel_face(69, 50, [(8, 8, 30, 20), (8, 28, 30, 40)], (48, 25, 12))),
    "device_lumora": (50, 50, panel_face(50, 50, [(8, 8, 42, 18), (8, 24, 42, 34)], None)),
    "device_dravik_pelma": (16, 30, panel_face(16, 30, [(3, 4, 13, 11), (3, 13, 13, 20)], None)),
    "device_mini_k1": (50, 50, panel_face(50, 50, [], (25, 25, 13))),
    "device_mini_s4k1": (50, 50, panel_face(50, 50, [(6, 6, 20, 14), (6, 17, 20, 25), (6, 28, 20, 36), (6, 39, 20, 47)],
                                            (35, 26, 9))),
    "device_plexpad_pc": (60, 50, screen(60, 40, 4) + [(rect(26, 40, 34, 46), BODY), (rect(18, 46, 42, 49), BODY)]),
    "device_plexpad_touch7": (80, 50, screen(80, 50, 5)),
    "device_quillmark": (70, 15, maker_badge(70, 15, AMBER)),
    "device_tessaro": (70, 15, maker_badge(70, 15, BLUE)),
    "device_varnhold": (70, 15, maker_badge(70, 15, GREEN)),
    # The audio-network devices of other makers, as large as the generic audio-network icon.
    "device_ashley": (52, 15, maker_badge(52, 15, RED)),
    "device_yamaha": (52, 15, maker_badge(52, 15, PURPLE)),
    "device_bose": (52, 15, maker_badge(52, 15, SILVER)),
    "device_rdl": (52, 15, maker_badge(52, 15, BLUE)),
    "device_powersoft": (52, 15, maker_badge(52, 15, AMBER)),
    "device_atterotech": (52, 15, maker_badge(52, 15, TEAL)),
    "device_karray": (52, 15, maker_badge(52, 15, GREEN)),
}


#==============================================================================
# Wall-panel pictures: the face the panel editor shows, 400 x 400.

def wall_plate(buttons, knob):
    layers = [(rounded(10, 10, 390, 390, 36), EDGE), (rounded(16, 16, 384, 384, 32), PLATE)]

    for x0, y0, x1, y1 in buttons:
        layers += [(rounded(x0, y0, x1, y1, 10), EDGE), (rounded(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 8), LIGHT),
                   (circle(x1 - 18, (y0 + y1) / 2, 5), GREEN)]

    if knob:
        cx, cy, radius = knob
        layers += [(circle(cx, cy, radius + 6), EDGE), (circle(cx, cy, radius), DARK),
                   (line(cx, cy - radius * 0.25, cx, cy - radius * 0.85, 8), LIGHT)]

        for step in range(11):
            angle = math.radians(135 + step * 27)
            layers.append((circle(cx + math.cos(angle) * (radius + 18), cy + math.sin(angle) * (radius + 18), 3), FACE))

    return layers


PICTURES = {
    "Mini_K1": wall_plate([], (200, 200, 90)),
    "Mini_S4K1": wall_plate([(40, 40 + 84 * i, 190, 108 + 84 * i) for i in range(4)], (290, 200, 60)),
}


def draw_icons():
    """Every device icon as (resource file name without extension, PNG bytes), by name."""
    return [(name, paint(*ICONS[name])) for name in sorted(ICONS)]


def draw_pictures():
    """Every wall-panel picture as (resource file name without extension, PNG bytes), by name."""
    return [(name, paint(400, 400, PICTURES[name])) for name in sorted(PICTURES)]
