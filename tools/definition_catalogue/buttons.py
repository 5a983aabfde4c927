"""The images of the title-bar buttons, drawn from simple shapes.

The bars are dark grey, so the buttons are light strokes on a transparent
ground, with coloured bars on the device resource monitor. The mute and unmute
buttons sit on the project bar's light title field instead, so they are
dark, the mute button with a red cross. The bars scale them down (to 13 x 13 on panel title bars),
so strokes are kept at least 1.5 pixels wide.
"""

import math

import pictures
import symbols
from pictures import Shape, circle, line, rect, rounded

INK = (0xf2, 0xf2, 0xf2, 255)
DARK_INK = (0x30, 0x30, 0x30, 255)
RED = (0xe0, 0x20, 0x20, 255)
STROKE = 1.6


def polygon(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return Shape((min(xs), min(ys), max(xs), max(ys)), symbols.polygon(points))


def arc(cx, cy, radius, width, start, end):
    """A ring from angle start to end in degrees (0 points right, 90 down)."""
    reach = radius + width / 2
    return Shape((cx - reach, cy - reach, cx + reach, cy + reach), symbols.arc(cx, cy, radius, width, start, end))


def frame(x0, y0, x1, y1, colour=INK):
    return [(line(x0, y0, x1, y0, STROKE), colour), (line(x1, y0, x1, y1, STROKE), colour),
            (line(x1, y1, x0, y1, STROKE), colour), (line(x0, y1, x0, y0, STROKE), colour)]


def window(x0, y0, x1, y1):
    """A window outline with a filled title strip."""
    return frame(x0, y0, x1, y1) + [(rect(x0, y0, x1, y0 + 3.5), INK)]


def speaker():
    return [(polygon([(3, 7.5), (6.5, 7.5), (10.5, 3.5), (10.5, 16.5), (6.5, 12.5), (3, 12.5)]), DARK_INK)]


def cross(cx, cy, half, width, colour):
    return [(line(cx - half, cy - half, cx + half, cy + half, width), colour),
            (line(cx + half, cy - half, cx - half, cy + half, width), colour)]


def pin(angle):
    """A push pin whose needle points along angle (degrees, 90 straight down), its head at the top right."""
    dx, dy = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    hx, hy = 10 - dx * 5, 10 - dy * 5          # where the head meets the collar
    return [(line(hx - dx * 3.5, hy - dy * 3.5, hx, hy, 4.5), INK),
            (line(hx - dy * 4.5, hy + dx * 4.5, hx + dy * 4.5, hy - dx * 4.5, 2), INK),
            (line(hx, hy, hx + dx * 9.5, hy + dy * 9.5, STROKE), INK)]


def refresh_arrow(cx, cy, radius):
    """A ring that turns clockwise from the right round to the top right, with its arrow head."""
    end = math.radians(300)
    px, py = cx + radius * math.cos(end), cy + radius * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)          # the way the ring turns
    nx, ny = math.cos(end), math.sin(end)           # outward
    head = [(px + tx * 3.5, py + ty * 3.5), (px + nx * 3.2, py + ny * 3.2), (px - nx * 3.2, py - ny * 3.2)]
    # Angles run from -180 to 180, so the ring is drawn in two parts.
    return [(arc(cx, cy, radius, 2.2, 20, 180), DARK_INK), (arc(cx, cy, radius, 2.2, -180, -60), DARK_INK),
            (polygon(head), DARK_INK)]


BUTTONS = {
    "CloseButton": (20, 20, cross(10, 10, 5.5, 2.4, INK)),
    "SaveButton": (20, 20, frame(3.5, 3.5, 16.5, 16.5) + [(rect(6.5, 3.5, 13.5, 8), INK), (rect(6.5, 11.5, 13.5, 13.5), INK)]),
    "PinButton": (20, 20, pin(135)),
    "PinnedButton": (20, 20, pin(90) + [(line(4, 18, 16, 18, 1.2), INK)]),
    "TileButton": (20, 20, [(rect(3, 3, 9.3, 9.3), INK), (rect(10.7, 3, 17, 9.3), INK),
                            (rect(3, 10.7, 9.3, 17), INK), (rect(10.7, 10.7, 17, 17), INK)]),
    "TileResumeButton": (20, 20, frame(3.5, 3.5, 16.5, 16.5) + [(rect(6.5, 6.5, 13.5, 13.5), INK)]),
    "MuteButton": (20, 20, speaker() + cross(15, 10, 2.8, 2, RED)),
    "UnmuteButton": (20, 20, speaker() + [(arc(10.5, 10, 3.5, STROKE, -50, 50), DARK_INK),
                                          (arc(10.5, 10, 6.5, STROKE, -50, 50), DARK_INK)]),
    "MaximizeButton": (20, 20, window(3.5, 3.5, 16.5, 16.5)),
    "MinimizeButton": (20, 20, [(rounded(4, 13, 16, 16.5, 1), INK)]),
    # The window behind shows only where the one in front leaves it uncovered.
    "ResumeButton": (20, 20, [(line(7.5, 7.5, 7.5, 3.5, STROKE), INK), (line(7.5, 3.5, 16.5, 3.5, STROKE), INK),
                              (line(16.5, 3.5, 16.5, 12.5, STROKE), INK), (line(16.5, 12.5, 12.5, 12.5, STROKE), INK)]
                     + window(3.5, 7.5, 12.5, 16.5)),
    # The network view's refresh button, on the light panel.
    "RefreshButton": (20, 20, refresh_arrow(10, 10.5, 6)),
    # The side panels' collapse and expand arrows, on the grey panel titles.
    "LeftArrowIcon": (20, 20, [(polygon([(12.5, 4.5), (12.5, 15.5), (6, 10)]), INK)]),
    "RightArrowIcon": (20, 20, [(polygon([(7.5, 4.5), (7.5, 15.5), (14, 10)]), INK)]),
    "DeviceResource": (23, 20, [(rect(2, 17, 21, 18.5), INK), (rect(4, 10, 8, 16), pictures.GREEN),
                                (rect(10, 4, 14, 16), pictures.AMBER), (rect(16, 8, 20, 16), pictures.BLUE)]),
}


def draw_all():
    """Every title-bar button image as (resource file name without extension, PNG bytes), by name."""
    return [(name, pictures.paint(*BUTTONS[name])) for name in sorted(BUTTONS)]
