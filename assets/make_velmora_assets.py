#!/usr/bin/env python3
"""Draws the menu program's pictures into velmora/: the 640x480 background
(a night sky over still water, frames where the controls sit, the title
"Velmora"), the "Konfiguration" and exit picture buttons in three states each
(normal, hover, down), the program icon at several sizes and the open and
closed folder pictures of the folder list.

The window draws the picture and its controls at a whole factor of their
size (twice on a 1920x1080 screen), so every picture but the icon is drawn at
each factor in SCALES from the same shapes: NAME.png at its own size and
NAME@2x.png, NAME@3x.png, ... at two, three, ... times it. Shapes are given in
the picture's own 640x480 units and each pixel is computed from where its
centre falls in them, so a larger picture shows the same scene in finer
detail, not blown-up pixels.

Shapes and colours are computed here; ImageMagick (`convert`) only sets the
texts in DejaVu and writes the files. Run it again to regenerate velmora/;
the output is the same on every run."""

import math
import multiprocessing
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "velmora")
FONTS = "/usr/share/fonts/truetype/dejavu/"
SANS_BOLD = FONTS + "DejaVuSans-Bold.ttf"
SERIF_BOLD = FONTS + "DejaVuSerif-Bold.ttf"

# Where the window puts its controls on the picture: (left, top, width, height).
DIRS = (31, 57, 183, 200)
FILE_LIST = (247, 57, 359, 200)
MEMO = (31, 271, 576, 175)
CONFIG_BUTTON = (488, 14, 105, 30)
EXIT_BUTTON = (596, 14, 32, 30)

# The factors the pictures are drawn at; the window scales the largest one
# down (smoothly) where it needs more.
SCALES = (1, 2, 3, 4)


def scaled_name(name, scale):
    """background.png at its own size, background@2x.png at twice it, ..."""
    return "%s.png" % name if scale == 1 else "%s@%dx.png" % (name, scale)


def centre(i, scale):
    """Where the centre of pixel i falls, in the picture's own units."""
    return (i + 0.5) / scale


def index(i, scale):
    """The same, counted the way the picture's own pixels are: its pixel k
    covers k - 0.5 to k + 0.5, so at scale 1 this is i itself."""
    return (i + 0.5) / scale - 0.5


class Picture:
    """RGBA pixels as floats 0..1, written as an 8-bit PNG. A picture of
    `width` x `height` of its own units drawn at `scale` has `scale` pixels
    to a unit."""

    def __init__(self, width, height, scale=1, colour=(0.0, 0.0, 0.0, 0.0)):
        self.scale = scale
        self.width, self.height = width * scale, height * scale
        self.px = array("d", list(colour) * (self.width * self.height))

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        return self.px[i:i + 4]

    def set(self, x, y, colour):
        i = 4 * (y * self.width + x)
        self.px[i:i + 4] = array("d", colour)

    def blend(self, x, y, colour, alpha):
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        alpha = min(alpha, 1.0) * colour[3]
        px, i = self.px, 4 * (y * self.width + x)
        old_a = px[i + 3]
        out_a = alpha + old_a * (1 - alpha)
        for c in range(3):
            px[i + c] = (colour[c] * alpha + px[i + c] * old_a * (1 - alpha)) / out_a if out_a else 0.0
        px[i + 3] = out_a

    def edge(self, distance):
        """Coverage of a pixel whose centre lies `distance` units outside a
        shape: the shape's rim is one pixel wide at every scale."""
        return edge(distance * self.scale)

    def shade(self, coverage, colour, box=None):
        """Paints colour wherever coverage(x, y) (the pixel's centre in units)
        is above 0; `box` (left, top, width, height in units) limits the
        pixels looked at to those a shape can reach."""
        s = self.scale
        x0, y0, x1, y1 = 0, 0, self.width, self.height
        if box:
            left, top, width, height = box
            x0, y0 = max(0, int(math.floor(left * s))), max(0, int(math.floor(top * s)))
            x1 = min(self.width, int(math.ceil((left + width) * s)))
            y1 = min(self.height, int(math.ceil((top + height) * s)))
        for y in range(y0, y1):
            cy = centre(y, s)
            for x in range(x0, x1):
                a = coverage(centre(x, s), cy)
                if a > 0:
                    self.blend(x, y, colour, a)

    def png(self, path):
        def byte(v):
            return max(0, min(255, int(round(v * 255))))

        row = 4 * self.width
        raw = b"".join(b"\0" + bytes(byte(c) for c in self.px[y * row:(y + 1) * row]) for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def smooth(edge0, edge1, v):
    t = max(0.0, min(1.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rgb(r, g, b, a=255):
    return (r / 255, g / 255, b / 255, a / 255)


def edge(distance):
    """Coverage of a pixel whose centre lies `distance` outside a shape."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, left, top, width, height, radius):
    """Signed distance from (x, y) to a rounded rectangle (negative inside)."""
    cx, cy = left + width / 2, top + height / 2
    qx = abs(x - cx) - (width / 2 - radius)
    qy = abs(y - cy) - (height / 2 - radius)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius


def magick(*args):
    tool = shutil.which("convert-im6.q16") or shutil.which("magick") or shutil.which("convert")
    if not tool:
        sys.exit("make_velmora_assets: ImageMagick (convert) is needed for the texts")
    subprocess.run([tool, *args], check=True)


def number(v):
    """A length for ImageMagick, as short as it goes ("34", "0.6")."""
    return "%g" % v


def write(picture_path, out_name, *text_args):
    """Writes the picture to velmora/out_name, with ImageMagick text steps applied."""
    magick(picture_path, *text_args, "-strip", "-define", "png:exclude-chunks=date,time",
           "PNG32:" + os.path.join(OUT, out_name))


# ---------------------------------------------------------------- background

SKY_TOP = rgb(3, 4, 12)
SKY_HORIZON = rgb(24, 30, 58)
WATER = rgb(6, 9, 20)
FRAME = rgb(70, 92, 140)
GOLD = rgb(226, 196, 120)
HORIZON_Y = 462


def ridge(x, seed, base, height):
    """Height of a distant hill line at x: a few slow waves, no sharp peaks."""
    return base - height * (0.55 + 0.25 * math.sin(x / 61.0 + seed) + 0.15 * math.sin(x / 23.0 + 2 * seed)
                            + 0.05 * math.sin(x / 9.0 + 3 * seed))


def dot(pic, cx, cy, colour, alpha):
    """A round dot one unit across, centred at (cx, cy): at scale 1 exactly
    the pixel there, larger scales give it its round shape."""
    pic.shade(lambda x, y: pic.edge(math.hypot(x - cx, y - cy) - 0.5) * alpha, colour,
              (cx - 1.5, cy - 1.5, 3, 3))


def background(tmp, s):
    w, h = 640, 480
    pic = Picture(w, h, s)
    W, H = pic.width, pic.height
    rng = random.Random(1997)
    # Sky: a slow gradient that brightens towards the horizon, a faint band of
    # haze across it, and still water below that mirrors it more darkly.
    for py in range(H):
        y = index(py, s)
        for px in range(W):
            x = index(px, s)
            if py // s < HORIZON_Y:
                t = (max(y, 0.0) / HORIZON_Y) ** 1.6
                c = mix(SKY_TOP, SKY_HORIZON, t)
                band = math.exp(-((y - 120 - 40 * math.sin(x / 140.0)) / 45.0) ** 2) * 0.05
                c = (c[0] + band * 0.5, c[1] + band * 0.6, c[2] + band, 1.0)
            else:
                t = (y - HORIZON_Y) / (h - HORIZON_Y)
                c = mix(mix(SKY_HORIZON, WATER, 0.55), WATER, t)
                c = (c[0], c[1], c[2], 1.0)
            pic.set(px, py, c)
    # Stars, denser and dimmer near the top; a few brighter ones with a glow.
    for _ in range(420):
        x, y = rng.randrange(w), int(rng.random() ** 1.4 * (HORIZON_Y - 30))
        bright = 0.25 + 0.75 * rng.random() ** 3
        tint = mix(rgb(190, 205, 255), rgb(255, 235, 205), rng.random())
        dot(pic, x + 0.5, y + 0.5, tint, bright)
        if bright > 0.8:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                dot(pic, x + dx + 0.5, y + dy + 0.5, tint, bright * 0.35)
    # A pale moon in the band above the lists, with a soft halo and its
    # glitter on the water below.
    mx, my, mr = 404, 27, 12
    pic.shade(lambda x, y: 0.22 * math.exp(-(math.hypot(x - mx, y - my) - mr) / 18.0)
              if math.hypot(x - mx, y - my) > mr else 0, rgb(200, 210, 240))
    pic.shade(lambda x, y: pic.edge(math.hypot(x - mx, y - my) - mr), rgb(236, 232, 214),
              (mx - mr - 2, my - mr - 2, 2 * mr + 4, 2 * mr + 4))
    pic.shade(lambda x, y: pic.edge(math.hypot(x - mx - 4, y - my + 2) - mr * 0.8) * 0.18, rgb(170, 170, 160),
              (mx + 4 - mr - 2, my - 2 - mr - 2, 2 * mr + 4, 2 * mr + 4))
    for y in range(HORIZON_Y + 2, h, 2):
        # one row of glitter a unit high
        spread = 6 + (y - HORIZON_Y) * 1.2
        for px in range(int(mx - spread) * s, min(w, int(mx + spread) + 1) * s):
            x = index(px, s)
            ripple = 0.5 + 0.5 * math.sin(x * 0.9 + y * 1.7)
            fade = 1 - abs(x - mx) / spread
            for py in range(y * s, (y + 1) * s):
                pic.blend(px, py, rgb(220, 220, 200), 0.22 * fade * ripple)
    # Two lines of low hills on the horizon, the nearer one darker.
    for seed, base, height, colour in ((1.3, HORIZON_Y, 16, rgb(16, 19, 38)), (4.1, HORIZON_Y, 9, rgb(8, 10, 20))):
        for px in range(W):
            top = ridge(index(px, s), seed, base, height)
            for py in range((int(top) - 1) * s, (HORIZON_Y + 1) * s):
                cover = max(0.0, min(1.0, (centre(py, s) - top) * s))
                pic.blend(px, py, colour, cover)
                # the hills' reflection, broken by the water
                ry = 2 * HORIZON_Y * s + s - 1 - py
                if ry < H and (ry // s + px // s // 3) % 3:
                    pic.blend(px, ry, colour, 0.6 * cover)
    # Frames around the places of the folder list, the file list and the text
    # area: a thin line two pixels outside each, with a soft shadow inside the
    # gap so the black controls look set into the picture.
    for left, top, width, height in (DIRS, FILE_LIST, MEMO):
        def frame(x, y, l=left, t=top, wd=width, ht=height):
            d = rounded_box(x, y, l - 3, t - 3, wd + 6, ht + 6, 4)
            return pic.edge(abs(d) - 0.5)
        pic.shade(frame, FRAME, (left - 5, top - 5, width + 10, height + 10))
        def shadow(x, y, l=left, t=top, wd=width, ht=height):
            d = rounded_box(x, y, l - 3, t - 3, wd + 6, ht + 6, 4)
            return 0.8 if d < -0.5 else 0
        pic.shade(shadow, rgb(0, 0, 0), (left - 3, top - 3, width + 6, height + 6))
    # The edges fade into the black of the window around the picture; inside
    # a band of 14 units nothing changes.
    fade_x = [min(smooth(0, 14, index(px, s)), smooth(0, 14, w - 1 - index(px, s))) for px in range(W)]
    fade_y = [min(smooth(0, 14, index(py, s)), smooth(0, 14, h - 1 - index(py, s))) for py in range(H)]
    for py in range(H):
        for px in range(W):
            fade = min(fade_x[px], fade_y[py])
            if fade < 1.0:
                i = 4 * (py * W + px)
                for c in range(3):
                    pic.px[i + c] *= fade
    base = os.path.join(tmp, scaled_name("background", s))
    pic.png(base)
    # The title, gold with a faint glow, left of the two buttons.
    title = ("-font", SERIF_BOLD, "-pointsize", number(34 * s), "-gravity", "NorthWest")
    at = "+%d+%d" % (31 * s, 7 * s)
    write(base, scaled_name("background", s),
          "(", "+clone", "-alpha", "transparent", *title, "-fill", "#e2c478", "-annotate", at, "Velmora",
          "-blur", "0x" + number(4 * s), ")", "-compose", "screen", "-composite",
          *title, "-fill", "#e8cf8a", "-stroke", "#6a5422", "-strokewidth", number(0.6 * s), "-annotate", at,
          "Velmora",
          )


# ---------------------------------------------------------------- buttons

STATES = {
    # face top, face bottom, rim, text colour
    "": (rgb(38, 48, 78), rgb(16, 20, 36), rgb(92, 112, 160), "#d8def0"),
    "_hover": (rgb(58, 74, 118), rgb(24, 30, 54), rgb(230, 200, 120), "#fff4d0"),
    "_down": (rgb(10, 12, 24), rgb(30, 38, 64), rgb(170, 150, 96), "#c8b880"),
}


def button_face(width, height, state, s):
    top, bottom, rim, _ = STATES[state]
    pic = Picture(width, height, s)
    pressed = state == "_down"
    for py in range(pic.height):
        for px in range(pic.width):
            d = rounded_box(centre(px, s), centre(py, s), 0.5, 0.5, width - 1, height - 1, 5)
            if d * s < 0.5:
                t = max(0.0, min(1.0, index(py, s) / (height - 1)))
                pic.blend(px, py, mix(top, bottom, t), pic.edge(d))
    # rim, and a highlight line that sits at the top when raised, the bottom when pressed
    pic.shade(lambda x, y: pic.edge(abs(rounded_box(x, y, 0.5, 0.5, width - 1, height - 1, 5)) - 0.5), rim)
    shine_y = height - 3 if pressed else 2
    pic.shade(lambda x, y: 0.35 * pic.edge(abs(y - shine_y - 0.5) - 0.5) if 5 < x < width - 5 else 0,
              rgb(255, 255, 255))
    return pic


def exit_mark(pic, state, shift):
    """An X of two rounded strokes in the middle of the exit button."""
    colour = rgb(*(int(STATES[state][3][i:i + 2], 16) for i in (1, 3, 5)))
    cx, cy, r = 16 + shift, 15 + shift, 6.5

    def stroke(x, y):
        best = 99.0
        for sx in (1, -1):
            # distance to the segment from (cx - r, cy - sx r) to (cx + r, cy + sx r)
            ax, ay, bx, by = cx - r, cy - sx * r, cx + r, cy + sx * r
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        return pic.edge(best - 1.3)

    pic.shade(stroke, colour)


def buttons(tmp, s):
    for state, (_, _, _, text) in STATES.items():
        shift = 1 if state == "_down" else 0
        name = scaled_name("config" + state, s)
        face = os.path.join(tmp, name)
        button_face(105, 30, state, s).png(face)
        write(face, name,
              "-font", SANS_BOLD, "-pointsize", number(11 * s), "-fill", text, "-gravity", "Center",
              "-annotate", "+%d+%d" % (shift * s, shift * s), "Konfiguration")
        pic = button_face(32, 30, state, s)
        exit_mark(pic, state, shift)
        name = scaled_name("exit" + state, s)
        face = os.path.join(tmp, name)
        pic.png(face)
        write(face, name)


# ---------------------------------------------------------------- icon

def icon(size):
    """A disc seen from the front: a silver rim, deep blue face, the hub hole,
    and a four-pointed gold star over it. Drawn at any size from the same shapes."""
    pic = Picture(size, size)
    s = size / 64.0
    c = size / 2.0
    pic.shade(lambda x, y: edge(math.hypot(x - c, y - c) - 30 * s), rgb(170, 182, 205))
    pic.shade(lambda x, y: edge(math.hypot(x - c, y - c) - 27.5 * s), rgb(26, 38, 86))
    # a faint sheen across the face
    pic.shade(lambda x, y: 0.28 * edge(math.hypot(x - c, y - c) - 27 * s)
              * math.exp(-((x - y) / (9 * s)) ** 2), rgb(140, 170, 255))
    pic.shade(lambda x, y: edge(math.hypot(x - c, y - c) - 8 * s), rgb(170, 182, 205))

    def star(x, y):
        # a four-pointed star: |dx|^p + |dy|^p <= r^p with p < 1 gives concave arms
        dx, dy = abs(x - c) / (24 * s), abs(y - c) / (24 * s)
        v = dx ** 0.55 + dy ** 0.55
        # turn the implicit value into an approximate pixel distance for anti-aliasing
        return edge((v - 1.0) * 7 * s)

    pic.shade(star, rgb(240, 206, 110))
    # punch the hub hole through to transparency
    for y in range(size):
        for x in range(size):
            hole = edge(math.hypot(x + 0.5 - c, y + 0.5 - c) - 3.2 * s)
            pic.px[4 * (y * size + x) + 3] *= 1 - hole
    return pic


# ---------------------------------------------------------------- folders

FOLDER_CLOSED = [
    "................",
    "................",
    "..#####.........",
    ".#yyyyy#........",
    "#YYYYYYY#######.",
    "#yyyyyyyyyyyyy#.",
    "#yyyyyyyyyyyyy#o",
    "#yyyyyyyyyyyyy#o",
    "#yyyyyyyyyyyyy#o",
    "#yyyyyyyyyyyyy#o",
    "#yyyyyyyyyyyyy#o",
    "#ooooooooooooo#o",
    "###############o",
    ".oooooooooooooo.",
    "................",
    "................",
]

FOLDER_OPEN = [
    "................",
    "................",
    "..#####.........",
    ".#yyyyy#........",
    "#yyyyyyy######..",
    "#yo###########..",
    "#y#YYYYYYYYYYYY#",
    "#y#yyyyyyyyyyyy#",
    "#o#yyyyyyyyyyy#.",
    "##yyyyyyyyyyyy#.",
    "##yyyyyyyyyyy#..",
    "#yyyyyyyyyyyy#..",
    "#oooooooooooo#..",
    "##############..",
    "................",
    "................",
]

FOLDER_COLOURS = {
    "#": rgb(60, 44, 14),       # outline
    "y": rgb(226, 184, 84),     # face
    "Y": rgb(250, 222, 140),    # lit edge
    "o": rgb(160, 120, 46),     # shade
}


def folder(rows, s):
    """Pixel art: each of its pixels becomes a square of s x s, sharp at every scale."""
    pic = Picture(16, 16, s)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in FOLDER_COLOURS:
                for py in range(y * s, (y + 1) * s):
                    for px in range(x * s, (x + 1) * s):
                        pic.blend(px, py, FOLDER_COLOURS[ch], 1.0)
    return pic


def draw_at(s):
    """Every picture drawn at scale s (a process of its own: the scales are drawn side by side)."""
    with tempfile.TemporaryDirectory() as tmp:
        background(tmp, s)
        buttons(tmp, s)
        for name, rows in (("folder_closed", FOLDER_CLOSED), ("folder_open", FOLDER_OPEN)):
            out = scaled_name(name, s)
            path = os.path.join(tmp, out)
            folder(rows, s).png(path)
            write(path, out)


def main():
    os.makedirs(OUT, exist_ok=True)
    with multiprocessing.Pool(len(SCALES)) as pool:
        drawing = pool.map_async(draw_at, SCALES)
        # The icon comes at the desktop's sizes instead of at scales.
        with tempfile.TemporaryDirectory() as tmp:
            for size in (16, 32, 48, 64, 128, 256):
                path = os.path.join(tmp, "icon_%d.png" % size)
                icon(size).png(path)
                write(path, "icon_%d.png" % size)
        shutil.copyfile(os.path.join(OUT, "icon_256.png"), os.path.join(OUT, "icon.png"))
        drawing.get()


if __name__ == "__main__":
    main()
