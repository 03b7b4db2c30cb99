"""The reduction's speed on the conversion benchmark's 4096 x 4096 photo
(about 3 million colours), side by side in one run: pixcsv's plain
conversion, the reduction to 256 colours and to a 500-entry palette
(reduce_picture, one thread, its own times of numbering and reducing), and
Pillow's libimagequant quantisation of the same picture to 256 colours as
the peer. Goals: 256 colours add at most 1.5 s to the plain conversion, the
whole conversion is at least 2 x faster than the peer, the palette's
mapping takes at most 5 s."""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import time

PYTHON = "/usr/bin/python3"  # Debian's PIL lives there
PEER = """
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
picture.quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE).save(sys.argv[2])
"""


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return time.perf_counter() - start, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reduce", required=True)
    parser.add_argument("--pixcsv", required=True)
    parser.add_argument("--peers", required=True, help="bench_peers, which makes the photo")
    parser.add_argument("--pictures", required=True, help="the conversion benchmark's picture folder")
    parser.add_argument("--work", required=True)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    photo = os.path.join(args.pictures, "photo.png")
    if not os.path.exists(photo):
        os.makedirs(args.pictures, exist_ok=True)
        subprocess.run([args.peers, "make", args.pictures], check=True)
    palette = os.path.join(args.work, "palette500.txt")
    chooser = random.Random(500)
    with open(palette, "w") as out:
        for _ in range(500):
            out.write("#%06X\n" % chooser.randrange(1 << 24))
    table = os.path.join(args.work, "table.csv")
    reduced = os.path.join(args.work, "reduced.ppm")
    quantised = os.path.join(args.work, "quantised.png")
    runs = {
        "pixcsv": [args.pixcsv, "-q", "-o", table, photo],
        "colours 256": [args.reduce, photo, reduced, "--colours", "256"],
        "palette 500": [args.reduce, photo, reduced, "--palette", palette],
        "peer": [PYTHON, "-c", PEER, photo, quantised],
    }
    times = {name: [] for name in runs}
    stages = {name: [] for name in runs}
    for repeat in range(args.repeats):
        for name, command in runs.items():
            seconds, log = timed(command)
            times[name].append(seconds)
            found = re.search(r"reduction ([0-9.]+) s", log)
            if found:
                stages[name].append(float(found.group(1)))
        print("round %d of %d done" % (repeat + 1, args.repeats), flush=True)
    for path in (table, reduced, quantised):
        if os.path.exists(path):
            os.remove(path)
    median = {name: statistics.median(values) for name, values in times.items()}
    reduction = {name: statistics.median(values) for name, values in stages.items() if values}
    print()
    print("medians of %d runs, seconds (whole processes; the reduction stage alone in brackets)" % args.repeats)
    for name in runs:
        print("%-12s %7.2f%s" % (name, median[name], " (%.2f)" % reduction[name] if name in reduction else ""))
    goals = [
        ("256 colours add at most 1.5 s", reduction["colours 256"] <= 1.5),
        ("pixcsv + 256 colours at least 2 x faster than the peer",
         median["peer"] / (median["pixcsv"] + reduction["colours 256"]) >= 2.0),
        ("500-entry palette mapped in at most 5 s", reduction["palette 500"] <= 5.0),
    ]
    for text, met in goals:
        print("%s: %s" % (text, "met" if met else "NOT met"))
    sys.exit(0 if all(met for _, met in goals) else 1)


if __name__ == "__main__":
    main()
