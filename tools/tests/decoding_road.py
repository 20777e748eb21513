#!/usr/bin/env python3
"""Which road each format takes in pictoma-convert: a bitmap loads no module and no format
library; PNG, JPEG, GIF, WebP and TIFF are decoded by the direct decoders' modules without loading
the Qt decoder module, other formats load it; TIFF has a module of its own, the only one of the
two that loads the shared C++ runtime; standard input goes the same roads. The dynamic loader's
own log (LD_DEBUG=files) names every library it opens. Pictures are made here with Pillow.

usage: decoding_road.py PICTOMA_CONVERT
"""
import io
import os
import subprocess
import sys
import tempfile

from PIL import Image


def picture():
    im = Image.linear_gradient("L").resize((300, 200))
    return Image.merge("RGB", (im, im.rotate(90).resize((300, 200)), Image.effect_noise((300, 200), 60)))


def main():
    convert = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        cases = {"png": "PNG", "jpg": "JPEG", "gif": "GIF", "webp": "WEBP", "tif": "TIFF",
                 "ppm": "PPM", "ico": "ICO"}
        for ext, form in cases.items():
            path = os.path.join(scratch, "in." + ext)
            im = picture()
            (im.resize((64, 64)) if form == "ICO" else im).save(path, form)
            direct = form in ("PNG", "JPEG", "GIF", "WEBP", "TIFF")
            for piped in (False, True):
                args = [convert, "--fit", "-f", "pbm", "-" if piped else path]
                env = dict(os.environ, LD_DEBUG="files", QT_QPA_PLATFORM="offscreen")
                with open(path, "rb") as f:
                    run = subprocess.run(args, stdin=f if piped else None, capture_output=True,
                                         env=env)
                loaded = b"pictoma-decode.so" in run.stderr
                where = f"{form} ({'standard input' if piped else 'file'})"
                if run.returncode != 0 or not run.stdout.startswith(b"P4\n"):
                    failures.append(f"{where}: exit {run.returncode}")
                elif loaded == direct:
                    failures.append(f"{where}: the Qt module was {'' if loaded else 'not '}loaded")
                # TIFF has a module of its own: its library brings in the shared C++ runtime,
                # which the other four formats do without.
                tiff = form == "TIFF"
                for library in (b"pictoma-direct-tiff.so", b"libtiff", b"libstdc++"):
                    if direct and (library in run.stderr) != tiff:
                        failures.append(f"{where}: {library.decode()} was "
                                        f"{'not ' if tiff else ''}loaded")
        # A bitmap goes the bitmap reader's road: neither module, nor any format library, is
        # loaded (each would cost every conversion its start-up).
        bmp = os.path.join(scratch, "in.bmp")
        picture().save(bmp, "BMP")
        env = dict(os.environ, LD_DEBUG="files")
        run = subprocess.run([convert, "-f", "pbm", bmp], capture_output=True, env=env)
        for library in (b"pictoma-decode.so", b"pictoma-direct.so", b"pictoma-direct-tiff.so",
                        b"libpng", b"libjpeg", b"libgif", b"libwebp", b"libtiff"):
            if library in run.stderr:
                failures.append(f"a bitmap loaded {library.decode()}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
