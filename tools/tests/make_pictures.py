#!/usr/bin/env python3
"""Writes a fixed set of generated pictures into a folder, for comparing two converter builds.

Bitmaps of each depth Pillow writes, and PNG and GIF pictures (with transparency) that go through
the import: gradients, noise and hard edges, in sizes around the 128 x 64 screen.

usage: make_pictures.py FOLDER
"""
import os
import random
import sys

from PIL import Image


def gradient(w, h):
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 7) % 256)
                for y in range(h) for x in range(w)])
    return im


def noise(w, h, seed):
    rng = random.Random(seed)
    im = Image.new("RGB", (w, h))
    im.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256))
                for _ in range(w * h)])
    return im


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    gradient(128, 64).save(os.path.join(out, "generated-gradient-24.bmp"))
    noise(100, 50, 1).save(os.path.join(out, "generated-noise-24.bmp"))
    noise(37, 61, 2).convert("P", palette=Image.ADAPTIVE, colors=256).save(
        os.path.join(out, "generated-noise-8.bmp"))
    gradient(131, 9).convert("L").save(os.path.join(out, "generated-grey-8.bmp"))
    gradient(64, 64).convert("1").save(os.path.join(out, "generated-dither-1.bmp"))
    rgba = gradient(200, 120).convert("RGBA")
    rgba.putalpha(gradient(200, 120).convert("L"))
    rgba.save(os.path.join(out, "generated-alpha.png"))
    noise(300, 90, 3).convert("L").save(os.path.join(out, "generated-noise-grey.png"))
    noise(50, 40, 4).convert("P", palette=Image.ADAPTIVE, colors=16).save(
        os.path.join(out, "generated-noise.gif"))


if __name__ == "__main__":
    main()
