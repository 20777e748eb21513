#!/usr/bin/env python3
"""Pillow's pipeline for fitting a picture to the 128 x 64 screen with Floyd-Steinberg, the peer
decode_compare.py times against pictoma-convert. It is a file of its own that imports nothing but
Pillow, so that its start-up is Pillow's and not the benchmark's.

    python3 bench/import/pillow_pipeline.py draft|full INPUT OUTPUT
"""

import sys

from PIL import Image


def main(mode, src, dst):
    im = Image.open(src)
    if mode == "draft" and im.format == "JPEG":
        # The DCT-domain reduction, to at least twice the screen each way, as ours.
        im.draft("RGB", (2 * 128, 2 * 64))
    im = im.convert("RGBA")
    bg = Image.new("RGBA", im.size, (255, 255, 255, 255))
    im = Image.alpha_composite(bg, im).convert("RGB")
    im.thumbnail((128, 64), Image.BOX)
    im.convert("1", dither=Image.Dither.FLOYDSTEINBERG).save(dst, "PPM")


if __name__ == "__main__":
    main(*sys.argv[1:4])
