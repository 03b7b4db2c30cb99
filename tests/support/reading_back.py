"""What the read-back tests share: the pictures to check, a scratch folder
for each check, the outcomes counted and reported."""
import concurrent.futures
import os
import tempfile

# Memory-backed where the machine has it: every output is flushed to disk.
SCRATCH = "/dev/shm" if os.path.isdir("/dev/shm") else None


def pictures(paths):
    """The PNG files named, and those in the folders named, sorted."""
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.lower().endswith(".png"):
                    yield os.path.join(path, name)
        else:
            yield path


def outcome_in_folder(check, name):
    """check(folder) in a scratch folder of its own: its outcome, or "wrong",
    printed with name, when one of its assertions fails."""
    with tempfile.TemporaryDirectory(prefix="pix-read-back-", dir=SCRATCH) as folder:
        try:
            return check(folder)
        except AssertionError as failure:
            print(f"{name}: {failure}")
            return "wrong"


def outcomes(check, paths):
    """check(picture, folder) for every picture of paths, in parallel: how
    many pictures had each outcome."""
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for outcome in pool.map(lambda picture: outcome_in_folder(lambda folder: check(picture, folder), picture),
                                pictures(paths)):
            counts[outcome] = counts.get(outcome, 0) + 1
    return counts


def report(counts):
    """Prints the counts; the exit status: 1 when a check went wrong or none
    was made."""
    print(", ".join(f"{count} {outcome}" for outcome, count in sorted(counts.items())))
    return 1 if "wrong" in counts or "checked" not in counts else 0
