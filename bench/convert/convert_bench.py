"""pixcsv on every picture of the speed goals, in one run, side by side with
its yardsticks: libpng decoding the file, zlib inflating its image data,
writing as many bytes as the table has (flushed to disk, as pixcsv does),
and two PIL + numpy peers (np.unique, and a lookup table over all 2^24
colour values). Every figure is the wall time of a whole process, the
median of the repeats, taken in turns so that the load of a shared machine
falls on all of them alike; each timed program writes over its own table
of the picture from the turn before, as a user saving again does. Prints
the ratios the goals are stated in and each process's peak memory against
the budget of 8 bytes per pixel and 150 MiB. The peers' tables must equal
pixcsv's byte for byte.

With --before, another pixcsv (an earlier commit's, say) is measured in
the same turns, its tables must equal this one's, and both builds' ratios
are printed side by side; with --instructions, each build's instructions
per picture are counted once under callgrind, a figure that the load of a
shared machine does not change (bench/convert/before_after.sh does both
for a commit)."""
import argparse
import filecmp
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's numpy and PIL live there
MIB = 1 << 20

# Picture, pixels, and the goals: at most this many times (libpng decode +
# write), at most this share of the np.unique peer, at least this many times
# faster than the lookup-table peer.
PICTURES = [
    ("photo.png", 4096 * 4096, 0.7, 0.1, 3.0),
    ("photo-adam7.png", 4096 * 4096, 0.7, 0.1, 3.0),
    ("poster64.png", 8192 * 8192, 1.0, None, None),
    ("palette256.png", 4096 * 4096, 0.9, None, None),
    ("rgba16.png", 2048 * 2048, 1.0, None, None),
]


def run(command):
    """Wall seconds and peak resident bytes of one child process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return seconds, usage.ru_maxrss * 1024


def instructions(command):
    """Instructions a process runs, all its threads together, counted by
    callgrind."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixcsv", required=True)
    parser.add_argument("--peers", required=True, help="the bench_peers program")
    parser.add_argument("--work", required=True, help="folder for the pictures and tables")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--peer-repeats", type=int, default=1, help="the numpy peers take minutes")
    parser.add_argument("--only", help="measure only the pictures whose names contain this")
    parser.add_argument("--before", help="another pixcsv, measured alongside (its own table and peak memory)")
    parser.add_argument("--instructions", action="store_true",
                        help="also count each build's instructions per picture under callgrind, once")
    args = parser.parse_args()

    pictures_dir = os.path.join(args.work, "bench-pictures")
    if not os.path.exists(os.path.join(pictures_dir, PICTURES[-1][0])):
        os.makedirs(pictures_dir, exist_ok=True)
        print("making the pictures in %s ..." % pictures_dir, flush=True)
        subprocess.run([args.peers, "make", pictures_dir], check=True)
    pictures = [p for p in PICTURES if not args.only or args.only in p[0]]
    theirs = os.path.join(args.work, "peer.csv")
    outputs = []

    def output(what, name):
        """Where a timed program writes its table of a picture: a file of its
        own, so that every timed run replaces the same program's table of the
        same picture, as saving again does. Shared, each would drop another
        picture's table of another size, and where the file system frees
        blocks slowly that cost went to whichever program came first."""
        path = os.path.join(args.work, "%s-%s.out" % (what, name))
        if path not in outputs:
            outputs.append(path)
        return path

    def write_floor(name):
        # 1 MiB blocks flushed to disk, as pixcsv writes its table.
        return ["dd", "if=/dev/zero", "of=" + output("write", name), "bs=1M", "count=%d" % sizes[name],
                "iflag=count_bytes", "conv=fsync", "status=none"]

    times = {}  # (picture, what) -> [seconds]
    peaks = {}  # (picture, what) -> bytes
    sizes = {}

    def measure(name, what, command):
        seconds, peak = run(command)
        times.setdefault((name, what), []).append(seconds)
        peaks[(name, what)] = max(peaks.get((name, what), 0), peak)

    try:
        for name, _, _, _, _ in pictures:
            picture = os.path.join(pictures_dir, name)
            ours = output("pixcsv", name)
            run([args.pixcsv, "-q", "-o", ours, picture])
            sizes[name] = os.path.getsize(ours)
            run(write_floor(name))
            if args.before:
                run([args.before, "-q", "-o", output("before", name), picture])
                if not filecmp.cmp(ours, output("before", name), shallow=False):
                    sys.exit("%s: the build before wrote another table" % name)
            for method in ("unique", "lut"):
                run([PYTHON, os.path.join(HERE, "peer_convert.py"), method, picture, theirs])
                if not filecmp.cmp(ours, theirs, shallow=False):
                    sys.exit("%s: the %s peer wrote another table than pixcsv" % (name, method))
        for repeat in range(max(args.repeats, args.peer_repeats)):
            for name, _, _, _, _ in pictures:
                picture = os.path.join(pictures_dir, name)
                if repeat < args.repeats:
                    measure(name, "pixcsv", [args.pixcsv, "-q", "-o", output("pixcsv", name), picture])
                    if args.before:
                        measure(name, "before", [args.before, "-q", "-o", output("before", name), picture])
                    measure(name, "libpng", [args.peers, "libpng", picture])
                    measure(name, "inflate", [args.peers, "inflate", picture])
                    measure(name, "write", write_floor(name))
                if repeat < args.peer_repeats:
                    for method in ("unique", "lut"):
                        measure(name, method, [PYTHON, os.path.join(HERE, "peer_convert.py"), method, picture,
                                               theirs])
            print("round %d of %d done" % (repeat + 1, max(args.repeats, args.peer_repeats)), flush=True)
    finally:
        for path in [theirs, *outputs]:
            if os.path.exists(path):
                os.remove(path)

    median = {key: statistics.median(values) for key, values in times.items()}
    print()
    print("medians of %d runs (peers: %d), seconds" % (args.repeats, args.peer_repeats))
    print("%-16s %7s %7s %7s %7s %7s %11s %8s %11s %8s %11s %6s %6s"
          % ("picture", "pixcsv", "libpng", "inflate", "write", "floor", "pix/floor", "unique", "pix/uniq",
             "lut", "lut/pix", "peak", "budget"))
    verdicts = []

    def judged(value, goal, at_most):
        if goal is None:
            return "%.2f" % value
        met = value <= goal if at_most else value >= goal
        verdicts.append(met)
        return "%.2f %s%.2g%s" % (value, "<=" if at_most else ">=", goal, "" if met else "!")

    for name, pixels, floor_goal, unique_goal, lut_goal in pictures:
        pix = median[(name, "pixcsv")]
        floor = median[(name, "libpng")] + median[(name, "write")]
        budget = 8 * pixels + 150 * MIB
        peak = peaks[(name, "pixcsv")]
        verdicts.append(peak <= budget)
        print("%-16s %7.3f %7.3f %7.3f %7.3f %7.3f %11s %8.2f %11s %8.2f %11s %5.0fM %5.0fM%s"
              % (name, pix, median[(name, "libpng")], median[(name, "inflate")], median[(name, "write")], floor,
                 judged(pix / floor, floor_goal, True), median[(name, "unique")],
                 judged(pix / median[(name, "unique")], unique_goal, True), median[(name, "lut")],
                 judged(median[(name, "lut")] / pix, lut_goal, False), peak / MIB, budget / MIB,
                 "" if peak <= budget else "!"))
    if args.before:
        print()
        print("the build before and this one, in the same turns (pix/floor: pixcsv / (libpng + write))")
        print("%-16s %8s %8s %11s %11s %8s %8s" % ("picture", "before", "after", "before/flr", "after/flr",
                                                    "after/bf", "peak bf"))
        for name, _, _, _, _ in pictures:
            floor = median[(name, "libpng")] + median[(name, "write")]
            before, after = median[(name, "before")], median[(name, "pixcsv")]
            print("%-16s %8.3f %8.3f %11.2f %11.2f %8.2f %7.0fM" % (name, before, after, before / floor, after / floor,
                                                                  after / before, peaks[(name, "before")] / MIB))
    if args.instructions:
        print()
        print("instructions, millions (callgrind, all threads; memory copies count a byte each)")
        builds = [("after", args.pixcsv)] + ([("before", args.before)] if args.before else [])
        for name, _, _, _, _ in pictures:
            picture = os.path.join(pictures_dir, name)
            ours = os.path.join(args.work, "pixcsv.csv")
            counts = {build: instructions([program, "-q", "-o", ours, picture]) for build, program in builds}
            print("%-16s " % name + "  ".join("%s %8.0f" % (build, count / 1e6) for build, count in counts.items())
                  + ("  after/before %.2f" % (counts["after"] / counts["before"]) if args.before else ""), flush=True)
        os.remove(ours)
    print()
    print("peak memory of the peers: " + ", ".join(
        "%s %s %.0fM" % (name, method, peaks[(name, method)] / MIB)
        for name, _, _, _, _ in pictures for method in ("libpng", "unique", "lut")))
    print("every goal met" if all(verdicts) else "goals marked ! are not met")


if __name__ == "__main__":
    main()
