"""The reduction's quality: the three photos of python3-skimage reduced by
pixcsv to 16, 64 and 256 colours without dithering, the reduced picture
rebuilt from the table and its key, each pixel's CIEDE2000 difference to the
original measured with skimage (independent of our own formula); mean and
99th percentile against the anchors of a libimagequant palette mapped in Lab
and of a plain k-means in Lab. Goal: the mean at or below the k-means
anchor."""
import argparse
import os
import subprocess
import sys

import numpy as np
from PIL import Image
from skimage import data
from skimage.color import deltaE_ciede2000, rgb2lab

COUNTS = (16, 64, 256)
# Means measured with libimagequant's palette and with a plain k-means.
ANCHORS = {
    "astronaut": ((4.82, 2.78, 1.66), (4.53, 2.51, 1.54)),
    "coffee": ((3.31, 1.76, 1.11), (3.19, 1.75, 1.07)),
    "chelsea": ((3.59, 2.28, 1.44), (3.53, 2.13, 1.34)),
}


def reduced_picture(pixcsv, png, count, work):
    """The picture pixcsv's table and key describe, as RGB."""
    table = os.path.join(work, "table.csv")
    key = os.path.join(work, "key.csv")
    subprocess.run([pixcsv, "-q", "--colours", str(count), "--legend", key, "-o", table, png], check=True)
    with open(key) as f:
        colours = [line.split(";")[1] for line in f.read().splitlines()]
    palette = np.array([[int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)] for c in colours], dtype=np.uint8)
    with open(table) as f:
        numbers = np.array([[int(n) for n in line.split(";")[:-1]] for line in f.read().splitlines()])
    return palette[numbers - 1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixcsv", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    met = True
    print("%-10s %6s %7s %7s %9s %9s" % ("photo", "colours", "mean", "p99", "liq", "k-means"))
    for name, (liq, kmeans) in ANCHORS.items():
        original = getattr(data, name)()[:, :, :3]
        png = os.path.join(args.work, name + ".png")
        Image.fromarray(original).save(png)
        lab = rgb2lab(original)
        for k, count in enumerate(COUNTS):
            difference = deltaE_ciede2000(lab, rgb2lab(reduced_picture(args.pixcsv, png, count, args.work)))
            mean = float(difference.mean())
            ok = round(mean, 2) <= kmeans[k]
            met = met and ok
            print("%-10s %6d %7.2f %7.2f %9.2f %9.2f%s" % (name, count, mean, np.percentile(difference, 99),
                                                          liq[k], kmeans[k], "" if ok else " !"))
    print("every goal met" if met else "goals marked ! are not met")
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
