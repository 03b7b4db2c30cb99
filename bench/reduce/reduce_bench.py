"""The reduction's speed on the conversion benchmark's 4096 x 4096 photo
(about 3 million colours), side by side in one run, as whole processes:
pixcsv's plain conversion, with --colours 256, with a 500-entry palette, and
Pillow's libimagequant quantisation of the same picture to 256 colours as
the peer. Each is measured in processor seconds (user + system, which a
loaded machine changes little) and in wall seconds. Goals: 256 colours add
at most 1.5 s to the plain conversion, the conversion with them is at least
2 x faster than the peer, the palette's mapping takes at most 5 s."""
import argparse
import os
import random
import resource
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


def measured(command):
    """Wall and processor seconds of one process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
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
    os.makedirs(args.work, exist_ok=True)
    palette = os.path.join(args.work, "palette500.txt")
    chooser = random.Random(500)
    with open(palette, "w") as out:
        for _ in range(500):
            out.write("#%06X\n" % chooser.randrange(1 << 24))
    table = os.path.join(args.work, "table.csv")
    quantised = os.path.join(args.work, "quantised.png")
    runs = {
        "plain": [args.pixcsv, "-q", "-o", table, photo],
        "colours 256": [args.pixcsv, "-q", "--colours", "256", "-o", table, photo],
        "palette 500": [args.pixcsv, "-q", "--palette", palette, "-o", table, photo],
        "peer": [PYTHON, "-c", PEER, photo, quantised],
    }
    walls = {name: [] for name in runs}
    processors = {name: [] for name in runs}
    for repeat in range(args.repeats):
        for name, command in runs.items():
            wall, processor = measured(command)
            walls[name].append(wall)
            processors[name].append(processor)
        print("round %d of %d done" % (repeat + 1, args.repeats), flush=True)
    for path in (table, quantised):
        if os.path.exists(path):
            os.remove(path)
    wall = {name: statistics.median(values) for name, values in walls.items()}
    processor = {name: statistics.median(values) for name, values in processors.items()}
    print()
    print("medians of %d runs, seconds; added: beyond the plain conversion" % args.repeats)
    print("%-12s %9s %9s %9s %9s" % ("", "processor", "added", "wall", "added"))
    for name in runs:
        extra = name in ("colours 256", "palette 500")
        print("%-12s %9.2f %9s %9.2f %9s" % (
            name, processor[name], "%.2f" % (processor[name] - processor["plain"]) if extra else "",
            wall[name], "%.2f" % (wall[name] - wall["plain"]) if extra else ""))
    goals = []
    for measure, times in (("processor", processor), ("wall", wall)):
        goals += [
            ("256 colours add at most 1.5 s (%s)" % measure, times["colours 256"] - times["plain"] <= 1.5),
            ("with 256 colours at least 2 x faster than the peer (%s: %.1f x)" % (
                measure, times["peer"] / times["colours 256"]), times["peer"] / times["colours 256"] >= 2.0),
            ("500-entry palette mapped in at most 5 s (%s)" % measure, times["palette 500"] - times["plain"] <= 5.0),
        ]
    for text, met in goals:
        print("%s: %s" % (text, "met" if met else "NOT met"))
    sys.exit(0 if all(met for _, met in goals) else 1)


if __name__ == "__main__":
    main()
