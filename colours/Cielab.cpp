// sRGB to CIELAB and the CIEDE2000 difference, with the same bits on every
// platform: a reduced table must not change with the C library, so no
// result hangs on the last bit of its cbrt, pow, atan2, exp, sin or cos.
// Everything below is built from +, -, *, / and sqrt, which IEEE 754 rounds
// alike everywhere (the build turns off contraction into fused
// multiply-adds and keeps doubles out of x87 registers), with fixed
// iteration counts and fixed polynomial lengths.

#include "colours/Cielab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace pix {

namespace {

constexpr double kLn2High = 6.93147180369123816490e-01; // 32 bits: k * kLn2High is exact
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// A double's bits and back, by copying: the page's standard library has
// no std::bit_cast.
uint64_t BitsOf(double x)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double DoubleOf(uint64_t bits)
{
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Series coefficients, worked out by the compiler in IEEE arithmetic, so
// that every platform has the same bits. Each series is summed by Horner's
// rule from its highest term.
template <std::size_t N, class TTerm>
constexpr std::array<double, N> Series(TTerm term)
{
    std::array<double, N> coefficients{};
    for (std::size_t n = 0; n < N; ++n)
        coefficients[n] = term(static_cast<int>(n));
    return coefficients;
}
constexpr double Factorial(int n)
{
    return n <= 1 ? 1.0 : n * Factorial(n - 1);
}
// e^r: r^n / n!; artanh: s^(2n) / (2n + 1); sin r / r: (-1)^n r^(2n) / (2n + 1)!;
// atan t / t: (-1)^n t^(2n) / (2n + 1).
constexpr auto kExpSeries = Series<14>([](int n) { return 1.0 / Factorial(n); });
constexpr auto kArtanhSeries = Series<13>([](int n) { return 1.0 / (2 * n + 1); });
constexpr auto kSinSeries = Series<9>([](int n) { return (n % 2 ? -1.0 : 1.0) / Factorial(2 * n + 1); });
constexpr auto kAtanSeries = Series<12>([](int n) { return (n % 2 ? -1.0 : 1.0) / (2 * n + 1); });

// c[0] + c[1] x + ... + c[N - 1] x^(N - 1), unrolled.
template <std::size_t N>
double Horner(const std::array<double, N>& c, double x)
{
    double sum = c[N - 1];
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((sum = sum * x + c[N - 2 - I]), ...);
    }(std::make_index_sequence<N - 1>{});
    return sum;
}

// e^x for x below 700: x = k ln 2 + r with |r| <= ln 2 / 2, and e^r by its
// series to r^13, whose next term is below 5e-18.
double Exp(double x)
{
    if (x < -700.0)
        return 0.0;
    // k = floor(x / ln 2 + 1/2), by truncation, which every target does alike.
    const double shifted = x * 1.4426950408889634 + 0.5;
    double k = static_cast<double>(static_cast<int64_t>(shifted));
    if (k > shifted)
        k -= 1.0;
    const double r = (x - k * kLn2High) - k * kLn2Low;
    // 2^k from its bits: k stays within the normal exponents here.
    const double scale = DoubleOf(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
    return Horner(kExpSeries, r) * scale;
}

// ln x for x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and ln m =
// 2 artanh s, s = (m - 1) / (m + 1), |s| < 0.172, by its series to s^25.
double Log(double x)
{
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < 0.7071067811865476) {
        m *= 2.0;
        --exponent;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    return exponent * kLn2High + (exponent * kLn2Low + 2.0 * s * Horner(kArtanhSeries, s2));
}

// x^(1/3) for a normal x > 0: x = m 2^(3q) with m in [1/2, 4), then
// two Halley steps from a cubic guess (relative error below 1.4 %, cubed
// each step).
double Cbrt(double x)
{
    const uint64_t bits = BitsOf(x);
    const int exponent = static_cast<int>(bits >> 52) - 1022 + 1200; // kept positive for the division
    const int rest = exponent % 3;
    const double m = DoubleOf((bits & 0xFFFFFFFFFFFFFu) | static_cast<uint64_t>(1022 + rest) << 52);
    double y = 0.56277901 + m * (0.53983583 + m * (-0.11907955 + m * 0.01217491));
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y = y * (cube + 2.0 * m) / (2.0 * cube + m);
    }
    return y * DoubleOf(static_cast<uint64_t>((exponent - rest) / 3 - 400 + 1023) << 52);
}

// sin r by its series to r^17, for |r| <= pi/3.
double SinSeries(double r)
{
    return r * Horner(kSinSeries, r * r);
}

// atan t in degrees for 0 <= t <= 1: above tan 15°, atan t = 30° +
// atan((t - 1/√3) / (1 + t/√3)); then the series to t^23 for |t| <= tan 15°,
// whose next term is below 8e-16 t.
double AtanDegrees(double t)
{
    double offset = 0.0;
    if (t > 0.2679491924311227) {
        t = (t - 0.5773502691896258) / (1.0 + t * 0.5773502691896258);
        offset = 30.0;
    }
    return offset + t * Horner(kAtanSeries, t * t) * kDegreesPerRadian;
}

// A hue angle in degrees as base + offset, so that two opposite hues
// differ by exactly 180°: CIEDE2000's mean hue changes branch there.
struct THue {
    double base; // 0, 180 or 360
    double offset;
    double Degrees() const { return base + offset; }
};

// atan2(b, a) in [0°, 360°), 0 for a = b = 0.
THue HueOf(double b, double a)
{
    const double x = std::fabs(a);
    const double y = std::fabs(b);
    if (x == 0.0 && y == 0.0)
        return {0.0, 0.0};
    const double u = y > x ? 90.0 - AtanDegrees(x / y) : AtanDegrees(y / x);
    if (a >= 0.0)
        return b >= 0.0 ? THue{0.0, u} : THue{360.0, -u};
    return b >= 0.0 ? THue{180.0, -u} : THue{180.0, u};
}

double Pow7(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

// sRGB's transfer function and white, for the 256 channel values.
struct TSrgb {
    std::array<double, 256> linear{};
    // linear values at which the rounded channel steps from k to k + 1
    std::array<double, 255> steps{};

    static double Linear(double v) { return v <= 0.04045 ? v / 12.92 : Pow((v + 0.055) / 1.055); }
    static double Pow(double x) { return Exp(2.4 * Log(x)); }

    TSrgb()
    {
        for (int c = 0; c < 256; ++c)
            linear[static_cast<std::size_t>(c)] = Linear(c / 255.0);
        for (int c = 0; c < 255; ++c)
            steps[static_cast<std::size_t>(c)] = Linear((c + 0.5) / 255.0);
    }
};

const TSrgb& Srgb()
{
    static const TSrgb srgb;
    return srgb;
}

// Linear sRGB to XYZ (IEC 61966-2-1); the white is the matrix's row sums,
// so that white has a = b = 0.
constexpr double kToXyz[3][3] = {
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339, 0.1191920, 0.9503041},
};
constexpr double kWhite[3] = {
    0.4124564 + 0.3575761 + 0.1804375,
    0.2126729 + 0.7151522 + 0.0721750,
    0.0193339 + 0.1191920 + 0.9503041,
};
// kToXyz's rows over the white's, worked out by the compiler.
constexpr auto kToRelativeXyz = [] {
    std::array<std::array<double, 3>, 3> matrix{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            matrix[i][j] = kToXyz[i][j] / kWhite[i];
    return matrix;
}();
constexpr double kEpsilon = 216.0 / 24389.0; // (6/29)^3
constexpr double kKappa = 24389.0 / 27.0;    // (29/3)^3

double LabCurve(double t)
{
    return t > kEpsilon ? Cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double InverseLabCurve(double f)
{
    return f * f * f > kEpsilon ? f * f * f : (116.0 * f - 16.0) / kKappa;
}

int ChannelOfLinear(double value)
{
    const auto& steps = Srgb().steps;
    return static_cast<int>(std::upper_bound(steps.begin(), steps.end(), value) - steps.begin());
}

} // namespace

TLab LabOfColour(int32_t colourValue)
{
    const auto& linear = Srgb().linear;
    const double rgb[3] = {linear[static_cast<std::size_t>(colourValue & 0xFF)],
                           linear[static_cast<std::size_t>(colourValue >> 8 & 0xFF)],
                           linear[static_cast<std::size_t>(colourValue >> 16 & 0xFF)]};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = LabCurve(kToRelativeXyz[i][0] * rgb[0] + kToRelativeXyz[i][1] * rgb[1] + kToRelativeXyz[i][2] * rgb[2]);
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

int32_t ColourOfLab(const TLab& lab)
{
    const double fy = (lab.L + 16.0) / 116.0;
    const double xyz[3] = {kWhite[0] * InverseLabCurve(fy + lab.a / 500.0), kWhite[1] * InverseLabCurve(fy),
                           kWhite[2] * InverseLabCurve(fy - lab.b / 200.0)};
    // The inverse of kToXyz.
    constexpr double kToRgb[3][3] = {
        {3.2404542, -1.5371385, -0.4985314},
        {-0.9692660, 1.8760108, 0.0415560},
        {0.0556434, -0.2040259, 1.0572252},
    };
    int32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const double linear = kToRgb[i][0] * xyz[0] + kToRgb[i][1] * xyz[1] + kToRgb[i][2] * xyz[2];
        value |= ChannelOfLinear(linear) << (8 * i);
    }
    return value;
}

double Chroma(const TLab& lab)
{
    return std::sqrt(lab.a * lab.a + lab.b * lab.b);
}

double HueDegrees(const TLab& lab)
{
    return HueOf(lab.b, lab.a).Degrees();
}

double Ciede2000(const TLab& first, const TLab& second)
{
    return std::sqrt(Ciede2000Squared(first, Chroma(first), second, Chroma(second)));
}

double Ciede2000Squared(const TLab& first, double firstChroma, const TLab& second, double secondChroma)
{
    constexpr double k25Pow7 = 6103515625.0;
    const double meanChroma7 = Pow7(0.5 * (firstChroma + secondChroma));
    const double g = 0.5 * (1.0 - std::sqrt(meanChroma7 / (meanChroma7 + k25Pow7)));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double c1 = std::sqrt(a1 * a1 + first.b * first.b);
    const double c2 = std::sqrt(a2 * a2 + second.b * second.b);

    // The hue angles are never taken: ΔH' and the mean hue come from the
    // two (a', b) vectors. ΔH'² = 2 (C1'C2' - dot) = 2 cross² / (C1'C2' +
    // dot), the second where the hues are near, free of cancellation; ΔH'
    // has the sign of cross. The mean hue is the direction of the two unit
    // vectors' sum, which is what its two branches in degrees amount to.
    const double chromaProduct = c1 * c2;
    const double dot = a1 * a2 + first.b * second.b;
    const double cross = a1 * second.b - a2 * first.b;
    double hueStep2 = 0.0; // ΔH'²
    bool hueStepNegative = cross < 0.0;
    double hueX = a1 + a2; // the mean hue's direction: one colour's own hue when the other has none
    double hueY = first.b + second.b;
    if (chromaProduct != 0.0) {
        hueStep2 = dot > 0.0 ? 2.0 * cross * cross / (chromaProduct + dot) : 2.0 * (chromaProduct - dot);
        if (cross == 0.0 && dot < 0.0) {
            // Opposite hues: Δh' is +180° from the hue below 180°, and
            // the mean hue is 90° past it.
            const bool firstBelow180 = first.b > 0.0 || (first.b == 0.0 && a1 > 0.0);
            hueStepNegative = !firstBelow180;
            hueX = firstBelow180 ? -first.b : -second.b;
            hueY = firstBelow180 ? a1 : a2;
        } else {
            hueX = c2 * a1 + c1 * a2;
            hueY = c2 * first.b + c1 * second.b;
        }
    }
    const double hueLength2 = hueX * hueX + hueY * hueY;
    const double inverseLength = hueLength2 == 0.0 ? 0.0 : 1.0 / std::sqrt(hueLength2);
    const double cosH = hueLength2 == 0.0 ? 1.0 : hueX * inverseLength;
    const double sinH = hueY * inverseLength;

    // T from the sine and cosine of the mean hue alone, by the multiple-angle
    // formulas: cos(H - 30°), cos 2H, cos(3H + 6°), cos(4H - 63°).
    const double cos2 = 2.0 * cosH * cosH - 1.0;
    const double sin2 = 2.0 * sinH * cosH;
    const double cos3 = cosH * (4.0 * cosH * cosH - 3.0);
    const double sin3 = sinH * (3.0 - 4.0 * sinH * sinH);
    const double cos4 = 2.0 * cos2 * cos2 - 1.0;
    const double sin4 = 2.0 * sin2 * cos2;
    const double t = 1.0 - 0.17 * (cosH * 0.8660254037844387 + sinH * 0.5) + 0.24 * cos2
        + 0.32 * (cos3 * 0.9945218953682733 - sin3 * 0.10452846326765347)
        - 0.20 * (cos4 * 0.4539904997395468 + sin4 * 0.8910065241883678);

    const double meanC = 0.5 * (c1 + c2);
    const double lightness = 0.5 * (first.L + second.L) - 50.0;
    const double lightness2 = lightness * lightness;
    const double sl = 1.0 + 0.015 * lightness2 / std::sqrt(20.0 + lightness2);
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    const double dL = second.L - first.L;
    const double dC = c2 - c1;
    double sum = dL * dL / (sl * sl) + dC * dC / (sc * sc) + hueStep2 / (sh * sh);
    // The blue region's rotation, RT = -sin(2Δθ) RC with Δθ = 30°
    // exp(-((H̄' - 275°) / 25°)²): beyond 150° from 275° (below 125°) its
    // share of the sum is below 2.4e-16, the sum's last bit.
    if (sinH < 0.0 || cosH < -0.5735) {
        const double blueness = (HueOf(hueY, hueX).Degrees() - 275.0) / 25.0;
        if (blueness * blueness < 36.0) {
            const double rotation = 30.0 * Exp(-blueness * blueness); // Δθ, degrees
            const double meanC7 = Pow7(meanC);
            const double rc = 2.0 * std::sqrt(meanC7 / (meanC7 + k25Pow7));
            const double hueStep = hueStepNegative ? -std::sqrt(hueStep2) : std::sqrt(hueStep2); // ΔH'
            sum += -SinSeries(2.0 * rotation * kRadiansPerDegree) * rc * (dC / sc) * (hueStep / sh);
        }
    }
    return std::max(0.0, sum);
}

} // namespace pix
