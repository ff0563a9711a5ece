#!/usr/bin/env python3
"""Draws Tavrin's pictures and sounds. Everything here is made from code:
the seven list and toolbar pictures at 16 and 32 pixels, the program icon
at the desktop's sizes and the two
WAVE sounds. Run it again to regenerate the files in tavrin/."""

import math
import os
import random
import struct
import wave
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tavrin")
ICON_SIZES = (16, 32, 48, 64, 128, 256)


class Canvas:
    """A square picture drawn in design units: `unit` pixels to a unit, so one
    drawing makes the same picture at 16 and at 32 pixels, smooth at both."""

    def __init__(self, size, unit=1):
        self.size = size
        self.unit = unit
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def centres(self):
        """Every pixel with its centre in design units."""
        u = self.unit
        for y in range(self.size):
            for x in range(self.size):
                yield x, y, (x + 0.5) / u, (y + 0.5) / u

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def set(self, x, y, colour):
        """One design pixel."""
        self.rect(x, y, x, y, colour)

    def disc(self, cx, cy, r, colour):
        for x, y, ux, uy in self.centres():
            if (ux - cx) ** 2 + (uy - cy) ** 2 <= r * r:
                self.put(x, y, colour)

    def ring(self, cx, cy, r_out, r_in, colour, keep=None):
        for x, y, ux, uy in self.centres():
            d = math.hypot(ux - cx, uy - cy)
            if r_in <= d <= r_out and (keep is None or keep(ux - cx, uy - cy)):
                self.put(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        """Design pixels x0..x1 and y0..y1, both ends included."""
        u = self.unit
        for y in range(y0 * u, (y1 + 1) * u):
            for x in range(x0 * u, (x1 + 1) * u):
                self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        dx, dy = x1 - x0, y1 - y0
        for x, y, px, py in self.centres():
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                self.put(x, y, colour)

    def scaled(self, factor):
        big = Canvas(self.size * factor)
        for y in range(big.size):
            for x in range(big.size):
                big.px[y][x] = self.px[y // factor][x // factor]
        return big

    def resampled(self, size):
        """The picture at another size: blown up by whole pixels to a common
        multiple, then averaged down, so that pixel art stays crisp where it
        can and small sizes stay readable."""
        factor = size // math.gcd(self.size, size)
        big = self.scaled(factor) if factor > 1 else self
        step = big.size // size
        out = Canvas(size)
        for y in range(size):
            for x in range(size):
                block = [big.px[y * step + j][x * step + i] for j in range(step) for i in range(step)]
                alpha = sum(p[3] for p in block)
                if alpha == 0:
                    continue
                colour = tuple(round(sum(p[c] * p[3] for p in block) / alpha) for c in range(3))
                out.px[y][x] = colour + (round(alpha / len(block)),)
        return out

    def png(self, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


BLACK = (0, 0, 0, 255)
GREY = (128, 128, 128, 255)
DARK = (64, 64, 64, 255)
LIGHT = (200, 200, 200, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (255, 230, 40, 255)
PALE = (255, 250, 190, 255)
RED = (210, 20, 20, 255)
BLUE = (20, 60, 220, 255)
GREEN = (20, 160, 40, 255)
STONE = (150, 150, 140, 255)
STONE_DARK = (90, 90, 85, 255)


def bulb(lit, unit=1):
    c = Canvas(16 * unit, unit)
    if lit:
        for a in range(0, 360, 45):
            if 200 < a < 340:
                continue
            r = math.radians(a)
            c.line(8 + 5.5 * math.cos(r), 7 - 5.5 * math.sin(r), 8 + 7.5 * math.cos(r), 7 - 7.5 * math.sin(r), YELLOW, 1.2)
    c.disc(8, 7, 4.6, DARK)
    c.disc(8, 7, 3.6, YELLOW if lit else LIGHT)
    if lit:
        c.disc(7, 6, 1.5, PALE)
    else:
        c.set(6, 5, WHITE)
    c.rect(6, 11, 9, 11, DARK)
    c.rect(6, 12, 9, 13, GREY)
    c.rect(7, 14, 8, 14, DARK)
    return c


def conflict(unit=1):
    c = Canvas(16 * unit, unit)
    c.rect(7, 3, 8, 9, BLACK)
    c.rect(7, 11, 8, 12, BLACK)
    c.ring(8, 8, 7.5, 5.8, RED)
    c.line(3.5, 3.5, 12.5, 12.5, RED, 1.8)
    return c


def plus(unit=1):
    c = Canvas(16 * unit, unit)
    c.rect(6, 2, 9, 13, BLUE)
    c.rect(2, 6, 13, 9, BLUE)
    return c


def minus(unit=1):
    c = Canvas(16 * unit, unit)
    c.rect(2, 6, 13, 9, RED)
    return c


def stone_face(unit=1):
    c = Canvas(16 * unit, unit)
    c.disc(8, 8, 7.2, STONE_DARK)
    c.disc(8, 8, 6.2, STONE)
    c.rect(4, 5, 6, 6, BLACK)       # eyes
    c.rect(9, 5, 11, 6, BLACK)
    c.rect(3, 4, 7, 4, STONE_DARK)  # brow
    c.rect(8, 4, 12, 4, STONE_DARK)
    c.rect(7, 7, 8, 9, STONE_DARK)  # nose
    c.rect(5, 11, 10, 11, BLACK)    # mouth
    c.set(4, 10, BLACK)
    c.set(11, 10, BLACK)
    return c


def arrows(unit=1):
    c = Canvas(16 * unit, unit)
    c.ring(8, 8, 6.5, 4.5, GREEN, keep=lambda x, y: not (abs(y) < 1.6))
    # heads, pointing round the circle
    for (tx, ty, dx) in ((14, 6, -1), (2, 10, 1)):
        for i in range(4):
            c.line(tx - 3 + i * 0, ty, tx, ty + dx * 3, GREEN, 1.4)
        c.line(tx - 3, ty, tx + 3, ty, GREEN, 1.6)
    return c


def icon(unit=1):
    """The program icon, 32 design pixels square, `unit` pixels to each."""
    c = Canvas(32 * unit, unit)
    c.rect(3, 18, 28, 29, STONE_DARK)       # the archive box
    c.rect(4, 19, 27, 28, STONE)
    c.rect(4, 22, 27, 23, STONE_DARK)
    # The lit bulb at twice its size, raised by two, above the lid.
    small = bulb(True, 2 * unit)
    for y in range(22 * unit):
        for x in range(32 * unit):
            p = small.px[y][x]
            if p[3]:
                c.put(x, y - 2 * unit, p)
    return c


def icon_at(size):
    """Drawn at the nearest size of whole units at or above `size`, then
    averaged down to it."""
    unit = max(1, -(-size // 32))
    picture = icon(unit)
    return picture if picture.size == size else picture.resampled(size)


def write_wave(path, samples, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def click(rate=22050):
    n = int(0.17 * rate)
    rng = random.Random(7)
    out = []
    for i in range(n):
        t = i / rate
        env = math.exp(-t * 40)
        out.append(0.6 * env * (0.6 * math.sin(2 * math.pi * 1800 * t) + 0.4 * (rng.random() * 2 - 1)))
    return out


def launch(rate=22050):
    n = int(0.32 * rate)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / rate
        freq = 220 + 1400 * (t / 0.32) ** 2
        phase += 2 * math.pi * freq / rate
        env = min(1.0, t / 0.02) * min(1.0, (0.32 - t) / 0.08)
        out.append(0.5 * env * math.sin(phase))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    # Each list and toolbar picture at 16 pixels and at 32 for a screen at
    # twice the density; Qt picks the one that fits.
    drawings = [lambda u: bulb(False, u), lambda u: bulb(True, u), conflict, plus, minus, stone_face, arrows]
    for index, draw in enumerate(drawings):
        draw(1).png(os.path.join(OUT, "image%d.png" % index))
        draw(2).png(os.path.join(OUT, "image%d_32.png" % index))
    icon().png(os.path.join(OUT, "tavrin.png"))
    # The desktop's icon theme wants the icon at its usual sizes.
    os.makedirs(os.path.join(OUT, "icons"), exist_ok=True)
    for size in ICON_SIZES:
        icon_at(size).png(os.path.join(OUT, "icons", "tavrin_%d.png" % size))
    write_wave(os.path.join(OUT, "CLICK.wav"), click())
    write_wave(os.path.join(OUT, "LAUNCH.wav"), launch())


if __name__ == "__main__":
    main()
