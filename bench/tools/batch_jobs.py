#!/usr/bin/env python3
"""A batch of 1000 small PNG pictures (32 x 32 RGBA) fitted to the screen as PBM by one
pictoma-convert run, with -j 1 and with -j 2 side by side: ROUNDS short hyperfine runs of both
(default 15), so that a drift of the machine's load falls on both alike. Prints the medians, their
ratio, the median of the rounds' ratios and the machine's load.

    python3 bench/tools/batch_jobs.py build/tools/pictoma-convert [SCRATCH_DIR] [OUTPUT_DIR] [ROUNDS]

SCRATCH_DIR holds the pictures (made once; default a folder in the temporary directory).
OUTPUT_DIR is where the PBM files go (default SCRATCH_DIR/out). Every output file is synced to
its disk before it replaces the old one, so on a disk the run mostly waits for the disk, which
several jobs overlap; give a folder on a tmpfs for the conversion's own time.
"""

import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile


def make(scratch, count=1000):
    from PIL import Image

    folder = os.path.join(scratch, "png32")
    os.makedirs(folder, exist_ok=True)
    names = [os.path.join(folder, f"p{i:04d}.png") for i in range(count)]
    rng = random.Random(1)
    for name in names:
        if os.path.exists(name):
            continue
        im = Image.new("RGBA", (32, 32))
        im.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256),
                     rng.randrange(128, 256)) for _ in range(32 * 32)])
        im.save(name)
    return names


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    convert = os.path.abspath(sys.argv[1])
    scratch = sys.argv[2] if len(sys.argv) > 2 else os.path.join(tempfile.gettempdir(),
                                                                 "pictoma-batch-bench")
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(scratch, "out")
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    if not shutil.which("hyperfine"):
        print("hyperfine is missing: run scripts/setup.sh", file=sys.stderr)
        return 1
    os.makedirs(out, exist_ok=True)
    inputs = make(scratch)
    report = os.path.join(scratch, "hyperfine.json")
    commands = {jobs: " ".join([convert, "--fit", "-f", "pbm", "-O", out, "-j", str(jobs), *inputs])
                for jobs in (1, 2)}
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[:3]
    # Short rounds of both, one after the other, so that a change in the machine's load during
    # the run falls on both alike.
    times = {1: [], 2: []}
    ratios = []
    for _ in range(rounds):
        args = ["hyperfine", "-N", "-w", "1", "-r", "3", "--export-json", report]
        for jobs, command in commands.items():
            args += ["-n", f"j{jobs}", command]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        with open(report) as f:
            results = {int(r["command"][1:]): r["times"] for r in json.load(f)["results"]}
        for jobs in times:
            times[jobs] += results[jobs]
        ratios.append(statistics.median(results[1]) / statistics.median(results[2]))
    with open("/proc/loadavg") as f:
        load_after = f.read().split()[:3]
    medians = {jobs: statistics.median(t) * 1000 for jobs, t in times.items()}
    for jobs, ms in medians.items():
        print(f"-j {jobs}  {ms:8.1f} ms  (median of {len(times[jobs])} runs)")
    print(f"-j 1 / -j 2: {medians[1] / medians[2]:.2f} (ratio of the medians); "
          f"median of the {rounds} rounds' ratios {statistics.median(ratios):.2f}")
    print(f"load average before {' '.join(load_before)}, after {' '.join(load_after)}; "
          f"{os.cpu_count()} processors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
