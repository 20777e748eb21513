#!/usr/bin/env python3
"""Writes the seed corpus of the decoders' fuzz target: small pictures of each format the direct
decoders read, in the kinds they treat differently (PNG of each colour type, 16-bit and
interlaced; baseline, progressive, grey and CMYK JPEG, one turned by EXIF; GIF still, interlaced
and animated; WebP lossy and lossless; TIFF grey and RGB in strips). Needs Pillow.
Run from this folder: python3 make_decoder_seeds.py corpus-decoders"""
import io
import os
import sys

from PIL import Image


def texture(mode, w=23, h=13):
    im = Image.linear_gradient("L").resize((w, h))
    bands = {"L": 1, "LA": 2, "RGB": 3, "RGBA": 4, "CMYK": 4}[mode]
    noise = Image.effect_noise((w, h), 50)
    return Image.merge(mode, [im, noise, im.transpose(Image.Transpose.FLIP_LEFT_RIGHT), noise][:bands])


def save(im, form, **options):
    out = io.BytesIO()
    im.save(out, form, **options)
    return out.getvalue()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    exif = Image.Exif()
    exif[0x0112] = 6
    gif = texture("RGB").convert("P")
    seeds = {
        "grey.png": save(texture("L"), "PNG"),
        "grey-alpha.png": save(texture("LA"), "PNG"),
        "rgb.png": save(texture("RGB"), "PNG"),
        "rgba-interlaced.png": save(texture("RGBA"), "PNG", interlace=1),
        "palette-trns.png": save(gif, "PNG", transparency=3),
        "grey16.png": save(texture("L").convert("I;16"), "PNG"),
        "baseline.jpg": save(texture("RGB", 40, 24), "JPEG"),
        "progressive.jpg": save(texture("RGB", 40, 24), "JPEG", progressive=True),
        "grey.jpg": save(texture("L", 40, 24), "JPEG"),
        "cmyk.jpg": save(texture("CMYK", 40, 24), "JPEG"),
        "turned.jpg": save(texture("RGB", 40, 24), "JPEG", exif=exif),
        "still.gif": save(gif, "GIF"),
        "interlaced.gif": save(gif, "GIF", interlace=True),
        "animated.gif": save(gif, "GIF", save_all=True, append_images=[gif.rotate(180)],
                             transparency=2),
        "lossy.webp": save(texture("RGBA"), "WEBP", quality=60),
        "lossless.webp": save(texture("RGB"), "WEBP", lossless=True),
        "grey.tif": save(texture("L"), "TIFF"),
        "rgb-strips.tif": save(texture("RGB"), "TIFF", compression="tiff_lzw"),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
