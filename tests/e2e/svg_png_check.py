#!/usr/bin/env python3
"""Checks a browser's picture of a pelm SVG plot against the SVG itself.

Usage: svg_png_check.py PLOT.svg PICTURE.png WIDTH HEIGHT SCALE MARKS

The picture must be WIDTH x HEIGHT pixels and show the plot from its top
left corner at SCALE pixels per SVG unit, and the SVG must hold MARKS marks
of entries (four for each entry drawn). Checked there: the light
background, every mark of every entry in the colour the SVG gives it at the
place the SVG gives it (a filled mark's middle, and the ring of a hollow
one), and the title written in dark text. Prints what it checked and exits
non-zero on the first thing that is wrong.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"PNG depth {depth} colour type {colour} interlace {interlace}")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + best) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def colour_of(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def distance(a, b):
    return max(abs(a[i] - b[i]) for i in range(3))


def fail(message):
    print(f"FAIL {message}")
    sys.exit(1)


def marks(svg):
    """(group id, x, y, radius, colour, filled) of every entry's mark."""
    found = []
    for group in svg.iter(SVG + "g"):
        name = group.get("id", "")
        if not name.endswith(("-published", "-corrected")):
            continue
        for circle in group.iter(SVG + "circle"):
            filled = circle.get("fill") is not None
            found.append((name, float(circle.get("cx")), float(circle.get("cy")),
                          float(circle.get("r")), circle.get("fill") or circle.get("stroke"), filled))
    return found


def main():
    svg_path, png_path = sys.argv[1], sys.argv[2]
    width, height, scale = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    expected_marks = int(sys.argv[6])
    svg = ElementTree.parse(svg_path).getroot()
    got_width, got_height, rows = read_png(png_path)
    if (got_width, got_height) != (width, height):
        fail(f"picture is {got_width}x{got_height}, not {width}x{height}")

    def pixel(x, y):
        return rows[int(y * scale)][int(x * scale)]

    background = colour_of(svg.find(SVG + "rect").get("fill"))
    for x, y in ((2, 2), (float(svg.get("viewBox").split()[2]) - 2, 2)):
        if distance(pixel(x, y), background) > 8:
            fail(f"background at {x},{y} is {pixel(x, y)}, not {background}")

    found = marks(svg)
    if len(found) != expected_marks:
        fail(f"{len(found)} marks in the SVG, not {expected_marks}")
    for index, (name, x, y, radius, colour, filled) in enumerate(found):
        expected = colour_of(colour)
        if filled:
            got = [pixel(x, y)]
        else:  # the ring: the best of a few pixels on it, as the edge is smoothed
            got = [pixel(x + dx * radius + ex / scale, y + dy * radius + ey / scale)
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   for ex in (-0.5, 0, 0.5) for ey in (-0.5, 0, 0.5)]
        best = min(got, key=lambda c: distance(c, expected))
        if distance(best, expected) > 40:
            fail(f"{name} mark at {x},{y} shows {best}, not {colour}")
        # A hollow mark clear of every other mark shows the background inside.
        alone = all((x - ox) ** 2 + (y - oy) ** 2 > (radius + other + 1) ** 2
                    for i, (_, ox, oy, other, _, _) in enumerate(found) if i != index)
        if not filled and alone and distance(pixel(x, y), background) > 8:
            fail(f"{name} mark at {x},{y} is not hollow: {pixel(x, y)}")
    print(f"ok   {len(found)} marks in their colours at their places")

    # The title: a band of dark text above the legend.
    title_y = float(svg.find(SVG + "text").get("y"))
    dark = sum(1 for yy in range(int((title_y - 12) * scale), int((title_y + 2) * scale))
               for c in rows[yy] if max(c) < 100)
    if dark < 50 * scale:
        fail(f"title row has {dark} dark pixels")
    print(f"ok   title drawn ({dark} dark pixels)")


if __name__ == "__main__":
    main()
