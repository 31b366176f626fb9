#!/usr/bin/env python3
"""Draws the main window's skin images and icon (PNG/ICO with alpha) into a folder.

Every colour and size of the look is in the tables at the top, so a change is one edit here
and a rebuild. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

WINDOW = (520, 230)
PANEL = (9, 9, 500, 210)  # left, top, width, height
PANEL_RADIUS = 4.0
WHITE = (255, 255, 255)
LINE_ROW, LINE = 177, (239, 239, 239)
FOOTER_TOP, FOOTER = 178, (251, 251, 251)
SHADOW_ALPHAS = (55, 44, 34, 26, 18, 12, 7, 4, 1)  # one pixel out, two pixels out, ...

WIDE_BUTTON = (500, 41)
WIDE_BUTTON_NORMAL = FOOTER
WIDE_BUTTON_HOVER = (227, 227, 227)

CLOSE_SIZE = 16
CLOSE_NORMAL, CLOSE_HOVER, CLOSE_PRESSED = (130, 130, 130), (35, 31, 32), (246, 69, 69)
CLOSE_ARMS = ((4.5, 4.5), (11.5, 11.5)), ((11.5, 4.5), (4.5, 11.5))
CLOSE_STROKE = 1.6

BOX_BORDER = (178, 178, 178)
BOX_HOVER_BORDER = (21, 131, 221)
BOX_PRESSED_RING = (125, 173, 212)
BOX_DISABLED_OUTLINE = (217, 217, 217)
BOX_CHECKED = (111, 182, 76)
BOX_CHECKED_HOVER = (80, 196, 23)
BOX_CHECKED_PRESSED = (78, 156, 40)
BOX_CHECKED_DISABLED = (182, 219, 167)
TICK = ((3.8, 7.6), (6.4, 10.2), (11.2, 4.9))  # in a 15 x 15 box
TICK_STROKE = 1.7

ICON_SIZE = 48
ICON_BLUE = (92, 184, 245)

SAMPLES = 8  # per pixel and axis, for anti-aliased edges


def png(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, straight alpha."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(size, pixels):
    """One 32-bit image with its AND mask, as the icon resource compiler expects."""
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    image = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                        0, 0, 0, 0) + xor + bytes(mask)
    return (struct.pack("<HHH", 0, 1, 1) +
            struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image)


def rounded_rect_distance(px, py, left, top, width, height, radius):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    cx, cy = left + width / 2, top + height / 2
    qx = abs(px - cx) - (width / 2 - radius)
    qy = abs(py - cy) - (height / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def coverage(inside, x, y):
    """Share of pixel (x, y) for which inside(px, py) holds."""
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            hits += inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
    return hits / (SAMPLES * SAMPLES)


def over(top_rgb, top_a, bottom):
    """Straight-alpha 'top over bottom'; alphas in 0..1, bottom is (r, g, b, a)."""
    br, bg, bb, ba = bottom
    a = top_a + ba * (1 - top_a)
    if a <= 0:
        return (0, 0, 0, 0)
    rgb = [(t * top_a + b * ba * (1 - top_a)) / a for t, b in zip(top_rgb, (br, bg, bb))]
    return tuple(round(c) for c in rgb) + (a,)


def to_bytes(p):
    return p[:3] + (round(p[3] * 255),) if p[3] > 0 else (0, 0, 0, 0)


def panel_inside(px, py):
    return rounded_rect_distance(px, py, *PANEL, PANEL_RADIUS) <= 0


def shadow_alpha(x, y):
    distance = rounded_rect_distance(x + 0.5, y + 0.5, *PANEL, PANEL_RADIUS) + 0.5
    if distance < 1:
        return SHADOW_ALPHAS[0]
    if distance > len(SHADOW_ALPHAS):
        return 0
    low = int(distance)
    if low == len(SHADOW_ALPHAS):
        return SHADOW_ALPHAS[-1]
    t = distance - low
    return SHADOW_ALPHAS[low - 1] * (1 - t) + SHADOW_ALPHAS[low] * t


def panel_colour(y):
    return WHITE if y < LINE_ROW else LINE if y == LINE_ROW else FOOTER


def background():
    w, h = WINDOW
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            shadow = (0, 0, 0, round(shadow_alpha(x, y)) / 255)
            row.append(to_bytes(over(panel_colour(y), panel_coverage(x, y), shadow)))
        rows.append(row)
    return png(w, h, rows)


def panel_coverage(x, y):
    """Sampled only near the rounded edge; elsewhere a pixel is wholly in or out."""
    if abs(rounded_rect_distance(x + 0.5, y + 0.5, *PANEL, PANEL_RADIUS)) < 1.5:
        return coverage(panel_inside, x, y)
    return float(panel_inside(x + 0.5, y + 0.5))


def wide_button(colour):
    w, h = WIDE_BUTTON
    left, top = PANEL[0], FOOTER_TOP
    rows = [[to_bytes(over(colour, panel_coverage(left + x, top + y), (0, 0, 0, 0)))
             for x in range(w)] for y in range(h)]
    return png(w, h, rows)


def segment_distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def strokes_inside(segments, width):
    return lambda px, py: any(segment_distance(px, py, a, b) <= width / 2 for a, b in segments)


def close_cross(colour):
    inside = strokes_inside(CLOSE_ARMS, CLOSE_STROKE)
    rows = [[to_bytes(over(colour, coverage(inside, x, y), (0, 0, 0, 0)))
             for x in range(CLOSE_SIZE)] for y in range(CLOSE_SIZE)]
    return png(CLOSE_SIZE, CLOSE_SIZE, rows)


def plain_box(border, ring=None):
    """15 x 15: a white square with a 1-pixel border, inside a 1-pixel transparent margin."""
    rows = []
    for y in range(15):
        row = []
        for x in range(15):
            ring_index = min(x, y, 14 - x, 14 - y)
            if ring_index == 0:
                row.append((0, 0, 0, 0))
            elif ring_index == 1:
                row.append(border + (255,))
            elif ring_index == 2 and ring:
                row.append(ring + (255,))
            else:
                row.append(WHITE + (255,))
        rows.append(row)
    return png(15, 15, rows)


def disabled_box():
    rows = [[BOX_DISABLED_OUTLINE + (255,) if min(x, y, 12 - x, 12 - y) == 0 else (0, 0, 0, 0)
             for x in range(13)] for y in range(13)]
    return png(13, 13, rows)


def ticked_box(colour, size, margin):
    square = lambda px, py: rounded_rect_distance(px, py, margin, margin, size - 2 * margin,
                                                  size - 2 * margin, 2.0) <= 0
    scale = size / 15
    tick = strokes_inside(list(zip([(x * scale, y * scale) for x, y in TICK[:-1]],
                                   [(x * scale, y * scale) for x, y in TICK[1:]])),
                          TICK_STROKE * scale)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            p = over(colour, coverage(square, x, y), (0, 0, 0, 0))
            inner = coverage(lambda px, py: square(px, py) and tick(px, py), x, y)
            row.append(to_bytes(over(WHITE, inner, p)))
        rows.append(row)
    return png(size, size, rows)


def icon():
    s = ICON_SIZE
    square = lambda px, py: rounded_rect_distance(px, py, 1, 1, s - 2, s - 2, 9.0) <= 0
    # The figure cut out: a ring with a bar across it, a "no advertisements" sign.
    centre = s / 2

    def figure(px, py):
        r = math.hypot(px - centre, py - centre)
        bar = segment_distance(px, py, (14.5, 14.5), (33.5, 33.5)) <= 2.6
        return (12.5 <= r <= 17.5) or (bar and r <= 17.5)

    rows = []
    for y in range(s):
        row = []
        for x in range(s):
            cov = coverage(lambda px, py: square(px, py) and not figure(px, py), x, y)
            row.append(to_bytes(over(ICON_BLUE, cov, (0, 0, 0, 0))))
        rows.append(row)
    return ico(s, rows)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "window_background.png": background(),
        "wide_button_1.png": wide_button(WIDE_BUTTON_NORMAL),
        "wide_button_2.png": wide_button(WIDE_BUTTON_HOVER),
        "close_1.png": close_cross(CLOSE_NORMAL),
        "close_2.png": close_cross(CLOSE_HOVER),
        "close_3.png": close_cross(CLOSE_PRESSED),
        "check_1.png": plain_box(BOX_BORDER),
        "check_2.png": plain_box(BOX_HOVER_BORDER),
        "check_3.png": plain_box(BOX_HOVER_BORDER, BOX_PRESSED_RING),
        "check_4.png": disabled_box(),
        "check_5.png": ticked_box(BOX_CHECKED, 15, 1),
        "check_6.png": ticked_box(BOX_CHECKED_HOVER, 15, 1),
        "check_7.png": ticked_box(BOX_CHECKED_PRESSED, 15, 1),
        "check_8.png": ticked_box(BOX_CHECKED_DISABLED, 13, 0),
        "default_icon.ico": icon(),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
