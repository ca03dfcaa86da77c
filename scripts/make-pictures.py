#!/usr/bin/env python3
"""Draws the toolkit's pictures (buttons, form frame, check boxes, arrows, slider) as PNG files
into resources/pictures/. Standard library only, so the artwork can be remade anywhere:
    python3 scripts/make-pictures.py
Shapes are sampled 4 x 4 times per pixel for smooth edges; the output is byte-for-byte repeatable.
"""
import math
import os
import struct
import zlib

SAMPLES = 4

# The toolkit's look: dark blue-grey bodies, lighter blue edges, white marks.
BODY = (28, 34, 52, 230)
EDGE = (96, 118, 176, 255)
TITLE_TOP = (92, 114, 178, 255)
TITLE_BOTTOM = (46, 58, 100, 255)
MARK = (236, 240, 250, 255)
TRACK = (64, 74, 104, 255)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def paint(self, inside, colour, replace=False):
        """Puts colour (an RGBA tuple, or a function of the pixel centre) on every pixel, weighted by
        how much of the pixel the shape `inside(x, y)` covers: over what is there, or in its place."""
        step = 1.0 / SAMPLES
        for py in range(self.height):
            for px in range(self.width):
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step))
                if hits == 0:
                    continue
                coverage = hits / float(SAMPLES * SAMPLES)
                r, g, b, a = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                a /= 255.0
                source = (r * a, g * a, b * a, a)  # premultiplied
                keep = 1.0 - coverage if replace else 1.0 - a * coverage
                self.pixels[py][px] = tuple(s * coverage + d * keep for s, d in zip(source, self.pixels[py][px]))

    def save(self, path):
        def straight(pixel):
            r, g, b, a = pixel
            colour = (r / a, g / a, b / a) if a > 0 else (0.0, 0.0, 0.0)
            return [min(255, max(0, int(round(c)))) for c in colour] + [int(round(a * 255))]
        rows = [b"\x00" + bytes(c for px in row for c in straight(px)) for row in self.pixels]
        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data
                    + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


# Shapes: functions of a point that answer whether it is inside.
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def polygon(points):
    def inside(x, y):
        result = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def stroke(points, width):
    """A polyline of the given width with round joins and ends."""
    def near(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2.0) ** 2:
                return True
        return False
    return near


def vertical_gradient(top_colour, bottom_colour, y0, y1):
    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / float(y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top_colour, bottom_colour))
    return colour


def lighter(colour, amount):
    return tuple(min(255, c + amount) for c in colour[:3]) + (colour[3],)


# The pictures, by resource id.
def title_column(c, corner):
    """Title bar: a one-pixel edge at the top, a 23-pixel gradient, then the body colour."""
    w = c.width
    outer = rounded_rect(0, 0, w + 40, 72, 10) if corner else rect(0, 0, w, 32)
    inner = rounded_rect(3, 1, w + 40, 72, 8) if corner else rect(0, 1, w, 32)
    c.paint(outer, EDGE)
    c.paint(lambda x, y: inner(x, y) and y < 24, vertical_gradient(TITLE_TOP, TITLE_BOTTOM, 1, 24), replace=True)
    c.paint(lambda x, y: inner(x, y) and y >= 24, BODY, replace=True)
    if corner:
        c.paint(circle(16, 12, 5), lighter(TITLE_TOP, 60))
        c.paint(circle(16, 12, 2.5), TITLE_BOTTOM)


def form_bottom_corner(c):
    c.paint(rounded_rect(0, -40, 72, 32, 10), EDGE)
    c.paint(rounded_rect(3, -40, 72, 29, 7), BODY, replace=True)


def flat(colour):
    return lambda c: c.paint(rect(0, 0, c.width, c.height), colour)


def box_button(face_top, face_bottom, mark):
    def draw(c):
        w, h = c.width, c.height
        c.paint(rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, 5), lighter(face_top, 70))
        c.paint(rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, 4), vertical_gradient(face_top, face_bottom, 1, h - 1))
        mark(c)
    return draw


def cross_mark(c):
    cx, cy = c.width / 2.0, c.height / 2.0
    c.paint(stroke([(cx - 5, cy - 5), (cx + 5, cy + 5)], 2.4), MARK)
    c.paint(stroke([(cx + 5, cy - 5), (cx - 5, cy + 5)], 2.4), MARK)


def bar_mark(c):
    cx, cy = c.width / 2.0, c.height / 2.0
    c.paint(rect(cx - 7, cy + 2, cx + 7, cy + 4.5), MARK)


def slider_handle(c):
    c.paint(circle(8, 8, 7.5), (40, 48, 72, 255))
    c.paint(circle(8, 8, 6.5), vertical_gradient((214, 222, 246, 255), (108, 124, 170, 255), 1.5, 14.5))


def track(c, horizontal, rounded_start):
    """A hollow groove: the incremental slider's fill, drawn before the track, shows inside it."""
    length = 60 if rounded_start else 0  # a long band, so only the start is rounded
    start = 2 if rounded_start else 0
    if horizontal:
        outer = rounded_rect(start, 4, c.width + length, 12, 3) if rounded_start else rect(0, 4, c.width, 12)
        inner = rounded_rect(start + 2, 6, c.width + length, 10, 1.5) if rounded_start else rect(0, 6, c.width, 10)
    else:
        outer = rounded_rect(4, start, 12, c.height + length, 3) if rounded_start else rect(4, 0, 12, c.height)
        inner = rounded_rect(6, start + 2, 10, c.height + length, 1.5) if rounded_start else rect(6, 0, 10, c.height)
    c.paint(outer, TRACK)
    c.paint(inner, (0, 0, 0, 0), replace=True)


def arrow(points):
    def draw(c):
        c.paint(stroke(points + points[:1], 2.0), (40, 48, 72, 255))
        c.paint(polygon(points), MARK)
    return draw


def check_box(mark, edge):
    def draw(c):
        c.paint(rounded_rect(2, 2, 30, 30, 5), edge)
        c.paint(rounded_rect(4, 4, 28, 28, 3.5), (40, 48, 72, 255))
        if mark:
            c.paint(stroke([(8.5, 16.5), (14, 22), (24, 9.5)], 4.2), mark)
    return draw


def round_badge(fill, mark):
    def draw(c):
        r = c.width / 2.0
        c.paint(circle(r, r, r - 0.5), lighter(fill, 60))
        c.paint(circle(r, r, r - 1.5), vertical_gradient(lighter(fill, 30), fill, 1, c.height - 1))
        mark(c)
    return draw


def small_check(c):
    c.paint(stroke([(6.5, 12.5), (10.5, 16.5), (17.5, 8)], 3.0), MARK)


def small_cross(c):
    c.paint(stroke([(8, 8), (16, 16)], 3.0), MARK)
    c.paint(stroke([(16, 8), (8, 16)], 3.0), MARK)


def information(c):
    c.paint(circle(16, 9.5, 2.5), MARK)
    c.paint(rounded_rect(13.5, 13.5, 18.5, 26, 1.5), MARK)



# The alignment tools' marks, on 32 x 32 blue badges.
def double_arrow(horizontal):
    def mark(c):
        points = [(6, 16), (26, 16)] if horizontal else [(16, 6), (16, 26)]
        c.paint(stroke(points, 3.0), MARK)
        heads = ([[(4, 16), (11, 10), (11, 22)], [(28, 16), (21, 10), (21, 22)]] if horizontal else
                 [[(16, 4), (10, 11), (22, 11)], [(16, 28), (10, 21), (22, 21)]])
        for head in heads:
            c.paint(polygon(head), MARK)
    return mark


def four_way(c):
    double_arrow(True)(c)
    double_arrow(False)(c)


def turn_arrow(clockwise):
    def mark(c):
        steps = 24
        arc = [(16 + 9 * math.cos(math.radians(a)), 16 + 9 * math.sin(math.radians(a)))
               for a in [200 + i * 250.0 / steps for i in range(steps + 1)]]
        if not clockwise:
            arc = [(32 - x, y) for x, y in arc]
        c.paint(stroke(arc, 3.0), MARK)
        ex, ey = arc[-1]
        head = [(ex - 5, ey - 3), (ex + 5, ey - 3), (ex, ey + 5)]
        c.paint(polygon(head), MARK)
    return mark


def slice_arrow(up):
    def mark(c):
        c.paint(rect(7, 14.5, 25, 17.5), MARK)
        tip = [(16, 4), (9, 12), (23, 12)] if up else [(16, 28), (9, 20), (23, 20)]
        c.paint(polygon(tip), MARK)
    return mark


def magnifier(plus):
    def mark(c):
        c.paint(circle(13, 13, 8), MARK)
        c.paint(circle(13, 13, 6), BLUE_BOTTOM, replace=True)
        c.paint(stroke([(19, 19), (26, 26)], 3.5), MARK)
        c.paint(rect(9, 12, 17, 14), MARK)
        if plus:
            c.paint(rect(12, 9, 14, 17), MARK)
    return mark


def quad(c):
    for x, y in ((7, 7), (17, 7), (7, 17), (17, 17)):
        c.paint(rect(x, y, x + 8, y + 8), MARK)


def sparkle(c):
    c.paint(polygon([(16, 4), (19, 13), (28, 16), (19, 19), (16, 28), (13, 19), (4, 16), (13, 13)]), MARK)


def crosshair(c):
    c.paint(circle(16, 16, 9), MARK)
    c.paint(circle(16, 16, 7), BLUE_BOTTOM, replace=True)
    c.paint(rect(15, 4, 17, 28), MARK)
    c.paint(rect(4, 15, 28, 17), MARK)


def badge(mark):
    return round_badge((52, 86, 170, 255), mark)


# The tool forms' switches and list buttons, on 24 x 24 badges like the message box's.
def power(c):
    steps = 28
    arc = [(12 + 6.5 * math.sin(math.radians(a)), 12.5 - 6.5 * math.cos(math.radians(a)))
           for a in [40 + i * 280.0 / steps for i in range(steps + 1)]]
    c.paint(stroke(arc, 2.6), MARK)
    c.paint(stroke([(12, 4.5), (12, 11.5)], 2.6), MARK)


def target(c):
    c.paint(circle(12, 12, 6.5), MARK)
    c.paint(circle(12, 12, 4.5), (0, 0, 0, 0), replace=True)
    for points in ([(12, 3), (12, 8)], [(12, 16), (12, 21)], [(3, 12), (8, 12)], [(16, 12), (21, 12)]):
        c.paint(stroke(points, 2.0), MARK)
    c.paint(circle(12, 12, 1.5), MARK)


def plus(c):
    c.paint(stroke([(12, 6), (12, 18)], 3.0), MARK)
    c.paint(stroke([(6, 12), (18, 12)], 3.0), MARK)


def minus(c):
    c.paint(stroke([(6, 12), (18, 12)], 3.0), MARK)


# The draw tools: the eraser, saving into and opening from the tray, and a fresh page.
def eraser(c):
    c.paint(polygon([(5, 14), (12, 6), (19, 11), (12, 19)]), MARK)
    c.paint(stroke([(12, 19), (19, 19)], 1.6), MARK)


def tray_arrow(down):
    def mark(c):
        c.paint(stroke([(5.5, 14), (5.5, 18.5), (18.5, 18.5), (18.5, 14)], 2.0), MARK)
        c.paint(stroke([(12, 4.5), (12, 12)] if down else [(12, 8), (12, 15.5)], 2.4), MARK)
        head = [(8, 10.5), (16, 10.5), (12, 15)] if down else [(8, 9), (16, 9), (12, 4.5)]
        c.paint(polygon(head), MARK)
    return mark


def page(c):
    c.paint(polygon([(7, 4.5), (14, 4.5), (17.5, 8), (17.5, 19.5), (7, 19.5)]), MARK)
    c.paint(polygon([(14, 4.5), (14, 8), (17.5, 8)]), PICK_BLUE, replace=True)


# The text viewer's page buttons.
def page_arrow(forward):
    def mark(c):
        shaft = [(6, 12), (15, 12)] if forward else [(9, 12), (18, 12)]
        c.paint(stroke(shaft, 3.0), MARK)
        head = [(13, 6), (19.5, 12), (13, 18)] if forward else [(11, 6), (4.5, 12), (11, 18)]
        c.paint(polygon(head), MARK)
    return mark


def small_turn(c):
    steps = 24
    arc = [(12 + 6.5 * math.cos(math.radians(a)), 12 + 6.5 * math.sin(math.radians(a)))
           for a in [-60 + i * 290.0 / steps for i in range(steps + 1)]]
    c.paint(stroke(arc, 2.4), MARK)
    sx, sy = arc[0]
    c.paint(polygon([(sx - 4.5, sy - 1), (sx + 3, sy - 4), (sx + 2, sy + 3.5)]), MARK)

# The main control panel's toggles, on 32 x 32 badges: the area-of-interest tool, wireframe, the 2D
# and 3D views, drawing, drill, proximity, deformation and the prone view.
def lasso(c):
    steps = 32
    loop = [(16 + 10 * math.cos(math.radians(a)), 14 + 7 * math.sin(math.radians(a)))
            for a in [i * 360.0 / steps for i in range(steps + 1)]]
    c.paint(stroke(loop, 2.4), MARK)
    c.paint(stroke([(9, 19), (7, 26)], 2.4), MARK)


def wire_grid(c):
    for at in (8, 16, 24):
        c.paint(stroke([(at, 6), (at, 26)], 1.6), MARK)
        c.paint(stroke([(6, at), (26, at)], 1.6), MARK)
    c.paint(stroke([(8, 24), (24, 8)], 1.6), MARK)


def flat_slice(c):
    c.paint(polygon([(6, 20), (16, 25), (26, 20), (16, 15)]), MARK)
    c.paint(stroke([(16, 6), (16, 14)], 2.0), MARK)


def cube(c):
    front = [(7, 12), (20, 12), (20, 25), (7, 25), (7, 12)]
    c.paint(stroke(front, 2.0), MARK)
    c.paint(stroke([(7, 12), (12, 7), (25, 7), (20, 12)], 2.0), MARK)
    c.paint(stroke([(25, 7), (25, 20), (20, 25)], 2.0), MARK)


def pencil(c):
    c.paint(stroke([(10, 22), (23, 9)], 5.0), MARK)
    c.paint(polygon([(6, 26), (7.5, 20), (12, 24.5)]), MARK)


def drill_bit(c):
    c.paint(rect(13, 5, 19, 11), MARK)
    c.paint(polygon([(13, 12), (19, 12), (19, 22), (16, 27), (13, 22)]), MARK)
    for y in (15, 19):
        c.paint(stroke([(13, y + 2), (19, y - 1)], 1.4), BLUE_BOTTOM)


def rings(c):
    for radius in (10, 6):
        c.paint(circle(16, 16, radius + 1), MARK)
        c.paint(circle(16, 16, radius - 1), BLUE_BOTTOM, replace=True)
    c.paint(circle(16, 16, 2.5), MARK)


def bulge(c):
    steps = 32
    wave = [(6 + 20.0 * i / steps, 20 - 9 * math.sin(math.pi * i / steps) ** 2) for i in range(steps + 1)]
    c.paint(stroke(wave, 2.4), MARK)
    c.paint(stroke([(6, 25), (26, 25)], 2.0), MARK)


def lying_figure(c):
    c.paint(circle(8, 16, 3.5), MARK)
    c.paint(rounded_rect(12.5, 13, 27, 19, 2.5), MARK)
    c.paint(stroke([(5, 23), (27, 23)], 1.6), MARK)

# The case start form: back and next, the two sexes and the five body areas on tiles; the
# checked picture of a toggle is the lighter tile with its mark in amber.
def side_arrow(left):
    def mark(c):
        c.paint(stroke([(17.5, 12), (8, 12)] if left else [(6.5, 12), (16, 12)], 2.6), MARK)
        c.paint(polygon([(4.5, 12), (11, 6), (11, 18)] if left else [(19.5, 12), (13, 6), (13, 18)]), MARK)
    return mark


def tile(fill, checked, mark):
    def draw(c):
        w, h = c.width, c.height
        face = lighter(fill, 40) if checked else fill
        gradient = vertical_gradient(lighter(face, 30), face, 2, h - 2)
        c.paint(rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, 7), MARK if checked else lighter(fill, 60))
        c.paint(rounded_rect(2, 2, w - 2, h - 2, 6), gradient)
        mark(c, CHOSEN_AMBER if checked else MARK, gradient)
    return draw


def sex_mark(female):
    def mark(c, colour, background):
        cx, cy = (32, 25) if female else (28, 36)
        c.paint(circle(cx, cy, 13), colour)
        c.paint(circle(cx, cy, 9), background, replace=True)
        if female:
            c.paint(stroke([(32, 39), (32, 56)], 4.0), colour)
            c.paint(stroke([(24, 49), (40, 49)], 4.0), colour)
        else:
            c.paint(stroke([(37, 27), (49, 15)], 4.0), colour)
            c.paint(polygon([(54, 10), (41, 12), (52, 23)]), colour)
    return mark


# A standing figure; the region of the toggle's body area is drawn in the mark colour.
FIGURE = [circle(24, 10, 6), rect(22, 15, 26, 19), rounded_rect(15, 18, 33, 38, 4),
          rect(16, 37, 23, 46), rect(25, 37, 32, 46)]
REGIONS = {
    "brain": lambda x, y: circle(24, 10, 6)(x, y) and y < 10,
    "head-neck": lambda x, y: circle(24, 10, 6)(x, y) or rect(22, 15, 26, 19)(x, y),
    "chest": lambda x, y: rounded_rect(15, 18, 33, 38, 4)(x, y) and y < 26,
    "abdomen": lambda x, y: rounded_rect(15, 18, 33, 38, 4)(x, y) and 26 <= y < 33,
    "pelvis": lambda x, y: any(part(x, y) for part in FIGURE[2:]) and 33 <= y < 41,
}


def body_area_mark(region):
    def mark(c, colour, background):
        c.paint(lambda x, y: any(part(x, y) for part in FIGURE), (170, 180, 206, 110))
        c.paint(REGIONS[region], colour)
    return mark

# The master form's buttons: home, screenshot, network status and quit.
def house(c):
    c.paint(polygon([(16, 5), (27, 15), (5, 15)]), MARK)
    c.paint(rect(8, 14, 24, 26), MARK)
    c.paint(rect(14, 18, 18, 26), BLUE_BOTTOM, replace=True)


def camera(c):
    c.paint(rect(5, 10, 27, 24), MARK)
    c.paint(rect(11, 7, 19, 11), MARK)
    c.paint(circle(16, 17, 5), BLUE_BOTTOM, replace=True)
    c.paint(circle(16, 17, 3), MARK)


def signal_bars(c):
    for i, x in enumerate((6, 12, 18, 24)):
        c.paint(rect(x - 2, 24 - 4 * (i + 1), x + 2, 25), MARK)


def quit_mark(c):
    steps = 28
    arc = [(16 + 8.5 * math.sin(math.radians(a)), 16.5 - 8.5 * math.cos(math.radians(a)))
           for a in [40 + i * 280.0 / steps for i in range(steps + 1)]]
    c.paint(stroke(arc, 3.0), MARK)
    c.paint(stroke([(16, 6), (16, 15)], 3.0), MARK)

OFF_GREY = (96, 100, 112, 255)
ON_GREEN = (46, 128, 62, 255)
PICK_BLUE = (52, 86, 170, 255)
PICK_AMBER = (196, 120, 20, 255)
REMOVE_RED = (150, 44, 40, 255)
CHOSEN_AMBER = (255, 196, 60, 255)
MALE_TILE = (52, 86, 170, 255)
FEMALE_TILE = (136, 62, 136, 255)
AREA_TILE = (44, 70, 120, 255)

RED_TOP, RED_BOTTOM = (150, 52, 52, 255), (96, 26, 26, 255)
HOT_RED_TOP, HOT_RED_BOTTOM = (228, 80, 72, 255), (168, 36, 32, 255)
BLUE_TOP, BLUE_BOTTOM = (84, 104, 164, 255), (44, 56, 98, 255)
HOT_BLUE_TOP, HOT_BLUE_BOTTOM = (128, 150, 222, 255), (70, 88, 150, 255)

# id: (file name, width, height, drawing)
PICTURES = {
    110: ("close-box", 36, 20, box_button(RED_TOP, RED_BOTTOM, cross_mark)),
    111: ("close-box-hover", 36, 20, box_button(HOT_RED_TOP, HOT_RED_BOTTOM, cross_mark)),
    114: ("minimize-box", 35, 20, box_button(BLUE_TOP, BLUE_BOTTOM, bar_mark)),
    115: ("minimize-box-hover", 35, 20, box_button(HOT_BLUE_TOP, HOT_BLUE_BOTTOM, bar_mark)),
    116: ("form-title-middle", 4, 32, lambda c: title_column(c, corner=False)),
    117: ("form-title-corner", 32, 32, lambda c: title_column(c, corner=True)),
    119: ("slider-handle", 16, 16, slider_handle),
    120: ("slider-end-horizontal", 18, 16, lambda c: track(c, True, True)),
    121: ("slider-end-vertical", 16, 18, lambda c: track(c, False, True)),
    122: ("slider-track-horizontal", 4, 16, lambda c: track(c, True, False)),
    123: ("slider-track-vertical", 16, 4, lambda c: track(c, False, False)),
    124: ("arrow-up", 16, 16, arrow([(8, 3), (14, 12), (2, 12)])),
    125: ("arrow-down", 16, 16, arrow([(2, 4), (14, 4), (8, 13)])),
    127: ("submenu-arrow", 16, 16, arrow([(5, 3), (12.5, 8), (5, 13)])),
    129: ("check-box-checked", 32, 32, check_box((126, 232, 130, 255), EDGE)),
    131: ("check-box-unchecked", 32, 32, check_box(None, EDGE)),
    148: ("check-box-hover", 32, 32, check_box(None, lighter(EDGE, 70))),
    132: ("form-body", 4, 4, flat(BODY)),
    133: ("form-edge", 4, 4, flat(EDGE)),
    134: ("form-bottom-corner", 32, 32, form_bottom_corner),
    177: ("button-affirmative", 24, 24, round_badge((46, 128, 62, 255), small_check)),
    178: ("button-negative", 24, 24, round_badge((150, 44, 40, 255), small_cross)),
    179: ("message-icon", 32, 32, round_badge((52, 86, 170, 255), information)),
    149: ("key-translate", 32, 32, badge(four_way)),
    150: ("key-rotate", 32, 32, badge(turn_arrow(True))),
    151: ("key-resize-across", 32, 32, badge(double_arrow(True))),
    152: ("key-resize-up", 32, 32, badge(double_arrow(False))),
    155: ("key-slice-up", 32, 32, badge(slice_arrow(True))),
    156: ("key-slice-down", 32, 32, badge(slice_arrow(False))),
    160: ("key-zoom-in", 32, 32, badge(magnifier(True))),
    161: ("key-zoom-out", 32, 32, badge(magnifier(False))),
    162: ("key-quad-view", 32, 32, badge(quad)),
    163: ("key-auto", 32, 32, badge(sparkle)),
    164: ("key-recenter", 32, 32, badge(crosshair)),
    170: ("key-reset", 32, 32, badge(turn_arrow(False))),
    # The master form: home, screenshot, network status, quit (266 while hovered).
    225: ("master-home", 32, 32, badge(house)),
    255: ("master-screenshot", 32, 32, badge(camera)),
    260: ("master-network", 32, 32, badge(signal_bars)),
    265: ("master-quit", 32, 32, round_badge(REMOVE_RED, quit_mark)),
    266: ("master-quit-hover", 32, 32, round_badge((200, 60, 52, 255), quit_mark)),
    # The tool forms: on/off switches (195 off, 194 on), the pick mode (165, 166 while picking),
    # and adding and removing list entries.
    165: ("tool-pick", 24, 24, round_badge(PICK_BLUE, target)),
    166: ("tool-pick-active", 24, 24, round_badge(PICK_AMBER, target)),
    172: ("tool-remove", 24, 24, round_badge(REMOVE_RED, minus)),
    194: ("tool-switch-on", 24, 24, round_badge(ON_GREEN, power)),
    195: ("tool-switch-off", 24, 24, round_badge(OFF_GREY, power)),
    281: ("tool-add", 24, 24, round_badge(ON_GREEN, plus)),
    171: ("tool-erase", 24, 24, round_badge(PICK_BLUE, eraser)),
    173: ("tool-save", 24, 24, round_badge(PICK_BLUE, tray_arrow(True))),
    174: ("tool-open", 24, 24, round_badge(PICK_BLUE, tray_arrow(False))),
    175: ("tool-new", 24, 24, round_badge(PICK_BLUE, page)),
    236: ("page-back", 24, 24, round_badge(PICK_BLUE, page_arrow(False))),
    237: ("page-forward", 24, 24, round_badge(PICK_BLUE, page_arrow(True))),
    238: ("page-refresh", 24, 24, round_badge(PICK_BLUE, small_turn)),
    # The main control panel's toggles, the same picture for both states.
    182: ("panel-area-of-interest", 32, 32, badge(lasso)),
    183: ("panel-wireframe", 32, 32, badge(wire_grid)),
    184: ("panel-view-2d", 32, 32, badge(flat_slice)),
    185: ("panel-view-3d", 32, 32, badge(cube)),
    186: ("panel-draw", 32, 32, badge(pencil)),
    187: ("panel-drill", 32, 32, badge(drill_bit)),
    188: ("panel-proximity", 32, 32, badge(rings)),
    189: ("panel-deform", 32, 32, badge(bulge)),
    190: ("panel-prone", 32, 32, badge(lying_figure)),
    # The case start form.
    157: ("step-back", 24, 24, round_badge(PICK_BLUE, side_arrow(True))),
    158: ("step-next", 24, 24, round_badge(PICK_BLUE, side_arrow(False))),
    200: ("sex-male", 64, 64, tile(MALE_TILE, False, sex_mark(False))),
    201: ("sex-male-checked", 64, 64, tile(MALE_TILE, True, sex_mark(False))),
    202: ("sex-female", 64, 64, tile(FEMALE_TILE, False, sex_mark(True))),
    203: ("sex-female-checked", 64, 64, tile(FEMALE_TILE, True, sex_mark(True))),
    210: ("area-brain", 48, 48, tile(AREA_TILE, False, body_area_mark("brain"))),
    211: ("area-brain-checked", 48, 48, tile(AREA_TILE, True, body_area_mark("brain"))),
    212: ("area-head-neck", 48, 48, tile(AREA_TILE, False, body_area_mark("head-neck"))),
    213: ("area-head-neck-checked", 48, 48, tile(AREA_TILE, True, body_area_mark("head-neck"))),
    214: ("area-chest", 48, 48, tile(AREA_TILE, False, body_area_mark("chest"))),
    215: ("area-chest-checked", 48, 48, tile(AREA_TILE, True, body_area_mark("chest"))),
    216: ("area-abdomen", 48, 48, tile(AREA_TILE, False, body_area_mark("abdomen"))),
    217: ("area-abdomen-checked", 48, 48, tile(AREA_TILE, True, body_area_mark("abdomen"))),
    218: ("area-pelvis", 48, 48, tile(AREA_TILE, False, body_area_mark("pelvis"))),
    219: ("area-pelvis-checked", 48, 48, tile(AREA_TILE, True, body_area_mark("pelvis"))),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pictures")
    os.makedirs(folder, exist_ok=True)
    for picture_id, (name, width, height, draw) in sorted(PICTURES.items()):
        canvas = Canvas(width, height)
        draw(canvas)
        canvas.save(os.path.join(folder, "%d-%s.png" % (picture_id, name)))


if __name__ == "__main__":
    main()
