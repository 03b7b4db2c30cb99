"""What the read-back tests share."""
import os


def pictures(paths):
    """The PNG files named, and those in the folders named, sorted."""
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.lower().endswith(".png"):
                    yield os.path.join(path, name)
        else:
            yield path
