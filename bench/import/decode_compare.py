#!/usr/bin/env python3
"""Whole-process timings of fitting a photo to the 128 x 64 screen with Floyd-Steinberg, side by
side: pictoma-convert (reduced JPEG decode, and --exact-decode), djpeg's 1/8
decode alone, and Pillow's pipeline with and without draft(). Then the peak memory
(/usr/bin/time -f %M) of --fit on 8000 x 8000 pictures.

    python3 bench/import/decode_compare.py build/tools/pictoma-convert [SCRATCH_DIR] [BASELINE]
        [ROUNDS]

BASELINE, when given (and not empty), is another pictoma-convert (say, one built before the direct
decoders) timed on the same pictures in the same run. The commands are timed in ROUNDS (default 5)
short hyperfine runs of all of them, one after the other; each figure is the median of the rounds'
medians, and each ratio the median of the rounds' ratios.

The pictures are made here (once, in SCRATCH_DIR, default a folder in the temporary directory):
photo-like content, gradients, rings and noise, a 4000 x 3000 JPEG at quality 90 and a 4096 x 4096
RGBA PNG. Pillow's pipeline is pillow_pipeline.py beside this script.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def photo(w, h, seed):
    from PIL import Image, ImageChops

    radial = Image.radial_gradient("L").resize((w, h))
    linear = Image.linear_gradient("L").resize((w, h))
    noise = Image.effect_noise((w, h), 40 + seed)
    mandel = Image.effect_mandelbrot((w, h), (-2.2, -1.3, 0.9, 1.3), 60)
    return Image.merge("RGB", (ImageChops.add(radial, noise, 2.0),
                               ImageChops.add(linear, mandel, 2.0), noise))


def make(scratch):
    from PIL import Image

    files = {
        "jpeg": os.path.join(scratch, "photo-4000x3000.jpg"),
        "png": os.path.join(scratch, "photo-4096x4096.png"),
        "jpeg8000": os.path.join(scratch, "photo-8000x8000.jpg"),
        "png8000": os.path.join(scratch, "photo-8000x8000.png"),
    }
    if not os.path.exists(files["jpeg"]):
        photo(4000, 3000, 0).save(files["jpeg"], quality=90)
    if not os.path.exists(files["png"]):
        rgb = photo(4096, 4096, 1)
        rgb.putalpha(Image.linear_gradient("L").resize((4096, 4096)).point(lambda v: 128 + v // 2))
        rgb.save(files["png"], compress_level=6)
    if not os.path.exists(files["jpeg8000"]):
        photo(8000, 8000, 2).save(files["jpeg8000"], quality=90)
    if not os.path.exists(files["png8000"]):
        photo(8000, 8000, 3).save(files["png8000"], compress_level=1)
    return files


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    convert = os.path.abspath(sys.argv[1])
    scratch = sys.argv[2] if len(sys.argv) > 2 else os.path.join(tempfile.gettempdir(),
                                                                 "pictoma-decode-bench")
    baseline = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else None
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    os.makedirs(scratch, exist_ok=True)
    for tool in ("hyperfine", "djpeg"):
        if not shutil.which(tool):
            print(f"{tool} is missing: run scripts/setup.sh", file=sys.stderr)
            return 1
    files = make(scratch)
    out = os.path.join(scratch, "out")
    python = sys.executable
    pillow = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pillow_pipeline.py")
    fit = ["--fit", "--dither", "floyd-steinberg", "-f", "pbm", "-o", out + ".pbm"]
    commands = {
        "ours JPEG": [convert, *fit, files["jpeg"]],
        "ours JPEG --exact-decode": [convert, "--exact-decode", *fit, files["jpeg"]],
        "djpeg -scale 1/8": ["djpeg", "-scale", "1/8", "-outfile", out + ".ppm", files["jpeg"]],
        "Pillow draft JPEG": [python, pillow, "draft", files["jpeg"], out + ".pil"],
        "Pillow JPEG": [python, pillow, "full", files["jpeg"], out + ".pil"],
        "ours PNG": [convert, *fit, files["png"]],
        "Pillow PNG": [python, pillow, "full", files["png"], out + ".pil"],
    }
    if baseline:
        commands["baseline JPEG"] = [baseline, *fit, files["jpeg"]]
        commands["baseline PNG"] = [baseline, *fit, files["png"]]
    report = os.path.join(scratch, "hyperfine.json")
    # Short rounds of every command, one after the other, so that a change in the machine's load
    # during the run falls on all alike; the ratios are also taken round by round.
    times = {name: [] for name in commands}
    ratios = {"ours JPEG / djpeg 1/8": [], "Pillow draft / ours JPEG": [],
              "Pillow PNG / ours PNG": []}
    for _ in range(rounds):
        args = ["hyperfine", "-N", "-w", "1", "-r", "5", "--export-json", report]
        for name, cmd in commands.items():
            args += ["-n", name, " ".join(cmd)]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        with open(report) as f:
            got = {r["command"]: statistics.median(r["times"]) for r in json.load(f)["results"]}
        for name in commands:
            times[name].append(got[name])
        ratios["ours JPEG / djpeg 1/8"].append(got["ours JPEG"] / got["djpeg -scale 1/8"])
        ratios["Pillow draft / ours JPEG"].append(got["Pillow draft JPEG"] / got["ours JPEG"])
        ratios["Pillow PNG / ours PNG"].append(got["Pillow PNG"] / got["ours PNG"])
    medians = {name: statistics.median(t) * 1000 for name, t in times.items()}
    print(f"medians of {rounds} rounds of 5 runs each")
    for name, ms in medians.items():
        print(f"{name:28s} {ms:8.1f} ms")
    for name, values in ratios.items():
        print(f"{name + ':':28s} {statistics.median(values):.2f} "
              f"(rounds: {' '.join(f'{v:.2f}' for v in values)})")
    if baseline:
        print(f"baseline JPEG / ours JPEG:    {medians['baseline JPEG'] / medians['ours JPEG']:.2f}")
        print(f"baseline PNG / ours PNG:      {medians['baseline PNG'] / medians['ours PNG']:.2f}")
    runs = [(convert, [], key) for key in ("png8000", "jpeg8000")]
    runs.append((convert, ["--exact-decode"], "jpeg8000"))
    if baseline:
        runs += [(baseline, [], key) for key in ("png8000", "jpeg8000")]
    for program, extra, key in runs:
        run = subprocess.run(["/usr/bin/time", "-f", "%M", program, *extra, *fit, files[key]],
                             stderr=subprocess.PIPE, text=True, check=True)
        who = "baseline" if program == baseline else "ours"
        print(f"peak of {who} --fit {' '.join(extra)} on {os.path.basename(files[key])}: "
              f"{int(run.stderr.split()[-1]) / 1024:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
