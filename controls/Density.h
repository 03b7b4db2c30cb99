#pragma once

// How lengths and pictures designed at 96 dots per inch meet a display of
// another density.

namespace pix {

// The density that positions, sizes and pictures are designed at.
inline constexpr int kDesignDensity = 96;

// A length designed at 96 dots per inch, at another density: the integer
// product divided with truncation, so 255 is 318 at 120 and 382 at 144.
constexpr int ScaledLength(int designLength, int density)
{
    return density * designLength / kDesignDensity;
}

// The density a device pixel ratio stands for, to choose pictures by.
int DensityOfRatio(double ratio);

// The device pixels that lie wholly inside a length of logical (design)
// pixels at the given ratio of device pixels to logical ones; a pixel only
// partly covered is left to what lies beneath. At ratio density / 96 it is
// ScaledLength(logical, density).
int DeviceLength(int logical, double ratio);

} // namespace pix
