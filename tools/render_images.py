#!/usr/bin/env python3
"""Draws the built-in pictures of the renderers into render/Imgs/.

The PNGs are committed; run this again only to change them. Needs nothing
beyond the Python standard library.

Resolution guides: a transparent picture of the screen size with its outline,
a ground line and a centre line. The sprite view places them with the default
offset (-213, -208) from the main axis, so on the 426x240 guide the axis falls
on the centre line and the ground line lies 32 pixels above the bottom; the
larger guides keep those proportions.

Cross-hairs: small pictures of odd size, so that one pixel marks the centre.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "render", "Imgs")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def set(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(rgba)

    def hline(self, x0, x1, y, rgba, dash=0):
        for x in range(x0, x1 + 1):
            if not dash or (x // dash) % 2 == 0:
                self.set(x, y, rgba)

    def vline(self, x, y0, y1, rgba, dash=0):
        for y in range(y0, y1 + 1):
            if not dash or (y // dash) % 2 == 0:
                self.set(x, y, rgba)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4])
                       for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def guide(w, h):
    c = Canvas(w, h)
    edge = (255, 255, 255, 160)
    ground = (255, 224, 64, 200)
    centre = (255, 255, 255, 96)
    c.hline(0, w - 1, 0, edge)
    c.hline(0, w - 1, h - 1, edge)
    c.vline(0, 0, h - 1, edge)
    c.vline(w - 1, 0, h - 1, edge)
    c.hline(1, w - 2, h - 1 - 32 * h // 240, ground)
    c.vline(w // 2, 1, h - 2, centre, dash=h // 60)
    return c


def plus(size, colour, arm_gap=0, ring=False):
    c = Canvas(size, size)
    mid = size // 2
    outline = (0, 0, 0, 255)
    for d in range(-mid, mid + 1):
        if abs(d) < arm_gap:
            continue
        for o in (-1, 1):
            c.set(mid + d, mid + o, outline)
            c.set(mid + o, mid + d, outline)
    for d in range(-mid, mid + 1):
        if abs(d) < arm_gap:
            continue
        c.set(mid + d, mid, colour)
        c.set(mid, mid + d, colour)
    if arm_gap:
        c.set(mid, mid, colour)
    if ring:
        r = mid - 1
        for x in range(size):
            for y in range(size):
                dist = ((x - mid) ** 2 + (y - mid) ** 2) ** 0.5
                if abs(dist - r) < 0.5:
                    c.set(x, y, colour)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "240p": guide(426, 240),
        "480p": guide(852, 480),
        "720p": guide(1280, 720),
        "1080p": guide(1920, 1080),
        "sff": plus(11, (255, 255, 255, 255)),
        "air": plus(11, (64, 160, 255, 255)),
        "extra": plus(11, (255, 96, 96, 255)),
        "cruz": plus(15, (255, 255, 255, 255), arm_gap=3, ring=True),
        "cruz2": plus(15, (64, 160, 255, 255), arm_gap=3, ring=True),
        "cruz3": plus(15, (255, 96, 96, 255), arm_gap=3, ring=True),
    }
    for name, canvas in pictures.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
