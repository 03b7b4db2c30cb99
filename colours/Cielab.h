#pragma once

#include <cstdint>

namespace pix {

// A colour in CIELAB, D65 white: L from 0 to 100, a and b within about
// ±130 for sRGB colours.
struct TLab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// The colour value red + 256 green + 65536 blue read as sRGB, in CIELAB.
TLab LabOfColour(int32_t colourValue);

// The sRGB colour value nearest to a CIELAB colour, each channel rounded in
// sRGB's own scale and held to 0..255.
int32_t ColourOfLab(const TLab& lab);

// The CIEDE2000 colour difference (kL = kC = kH = 1).
double Ciede2000(const TLab& first, const TLab& second);

// Its square, with each colour's chroma sqrt(a² + b²) already at hand:
// what the nearest-colour searches compare.
double Ciede2000Squared(const TLab& first, double firstChroma, const TLab& second, double secondChroma);
double Chroma(const TLab& lab);
// The hue angle atan2(b, a) in degrees, 0 to 360, 0 for a = b = 0.
double HueDegrees(const TLab& lab);

} // namespace pix
