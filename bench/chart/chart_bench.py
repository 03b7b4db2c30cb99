"""pixcsv writing printable charts, side by side with a Python peer drawing
the same chart with reportlab (peer_chart.py), in one run: a 1000 x 1000
picture of 256 colours in 4 x 4 blocks, 504 pages. Wall times of whole
processes, medians of the repeats taken in turns; pixcsv's
peak memory against the budget of 120 bytes per cell and 150 MiB; the
files' sizes per cell. Before timing, the peer's chart must hold pixcsv's
pages and, on its first chart page, the same numbers."""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "convert"))
from convert_bench import MIB, PYTHON, run  # noqa: E402  timed the same way

PICTURE = "blocks1000.png"
CELLS = 1000 * 1000
GOAL = 5.0  # the peer takes at least this many times as long


def make_picture(path):
    import numpy as np  # in a process of its own, as the comparison below
    from PIL import Image

    rng = np.random.default_rng(25)
    palette = rng.integers(0, 256, size=(256, 3), dtype=np.uint8)
    blocks = rng.integers(0, 256, size=(250, 250))
    blocks[:16, :16] = np.arange(256).reshape(16, 16)  # every colour at least once
    Image.fromarray(palette[np.kron(blocks, np.ones((4, 4), dtype=np.int64))], "RGB").save(path)


def first_chart_page(pdf):
    text = subprocess.run(["pdftotext", "-f", "2", "-l", "2", pdf, "-"], capture_output=True, check=True).stdout
    return sorted(word for word in text.split() if word.isdigit())


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, check=True, text=True).stdout
    return next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixcsv", required=True)
    parser.add_argument("--work", required=True, help="folder for the picture and charts")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--peer-repeats", type=int, default=3)
    args = parser.parse_args()

    picture = os.path.join(args.work, PICTURE)
    if not os.path.exists(picture):
        subprocess.run([PYTHON, __file__, "make", picture], check=True)
    ours = os.path.join(args.work, "pixcsv.pdf")
    theirs = os.path.join(args.work, "peer.pdf")
    commands = {"pixcsv": [args.pixcsv, "-q", "-o", ours, picture],
                "peer": [PYTHON, os.path.join(HERE, "peer_chart.py"), picture, theirs]}

    for command in commands.values():
        run(command)
    if page_count(ours) != page_count(theirs) or first_chart_page(ours) != first_chart_page(theirs):
        sys.exit("the peer's chart holds other pages or numbers than pixcsv's")
    sizes = {"pixcsv": os.path.getsize(ours), "peer": os.path.getsize(theirs)}

    times, peaks = {}, {}
    try:
        for repeat in range(max(args.repeats, args.peer_repeats)):
            for what, command in commands.items():
                if repeat < (args.repeats if what == "pixcsv" else args.peer_repeats):
                    seconds, peak = run(command)
                    times.setdefault(what, []).append(seconds)
                    peaks[what] = max(peaks.get(what, 0), peak)
            print("round %d of %d done" % (repeat + 1, max(args.repeats, args.peer_repeats)), flush=True)
    finally:
        for path in (ours, theirs):
            if os.path.exists(path):
                os.remove(path)

    wall = {what: statistics.median(times[what]) for what in times}
    budget = 120 * CELLS + 150 * MIB
    print()
    print("%s, %d cells: medians of %d runs (peer: %d)" % (PICTURE, CELLS, args.repeats, args.peer_repeats))
    print("%-8s %8s %9s %12s %8s" % ("", "seconds", "peak", "bytes/cell", "size"))
    for what in ("pixcsv", "peer"):
        print("%-8s %8.2f %8.0fM %12.2f %7.1fM" % (what, wall[what], peaks[what] / MIB, sizes[what] / CELLS,
                                                  sizes[what] / MIB))
    ratio = wall["peer"] / wall["pixcsv"]
    print("peer/pixcsv: %.1f (goal >= %.0f)" % (ratio, GOAL))
    print("pixcsv's peak %.0fM against a budget of %.0fM" % (peaks["pixcsv"] / MIB, budget / MIB))
    met = ratio >= GOAL and peaks["pixcsv"] <= budget
    print("every goal met" if met else "a goal is not met")


if __name__ == "__main__":
    if sys.argv[1:2] == ["make"]:
        make_picture(sys.argv[2])
    else:
        main()
