#include "colours/NearestColour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pix {

namespace {

// A bound prunes only beyond this share of the best difference: it and the
// difference are both rounded, the difference in some 200 operations of
// relative error 2^-53 each. The tables below are bounds too, so the C
// library's last bits do not matter for them.
constexpr double kRounding = 1e-9;
constexpr double kSin60 = 0.86602540378443871; // rounded up
constexpr double kMaximumT = 1.5725;           // T's largest value, 1.57247, rounded up
constexpr double kHueTiny = 1e-6;              // |sin 2Δθ| for a mean hue in [0°, 180°]

double Pow7(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

double RotationFactor(double meanChromaPrime) // RC
{
    const double c7 = Pow7(meanChromaPrime);
    return 2.0 * std::sqrt(c7 / (c7 + 6103515625.0));
}

double ChromaCompensation(double meanChroma) // G
{
    const double c7 = Pow7(meanChroma);
    return 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
}

// Per quarter step of the mean chroma C̄ below 256.
struct TChromaStep {
    double aScale;    // (1 + G)² at its smallest
    double gLargest;  // G at its largest
    double rc;        // RC at its largest
    double inverseSc2; // 1 / SC² at its smallest
    double inverseSh2; // 1 / SH² at its smallest
};
constexpr int kChromaSteps = 1024;

const std::array<TChromaStep, kChromaSteps>& ChromaSteps()
{
    static const std::array<TChromaStep, kChromaSteps> steps = [] {
        std::array<TChromaStep, kChromaSteps> table{};
        for (int k = 0; k < kChromaSteps; ++k) {
            const double low = 0.25 * k;
            const double high = 0.25 * (k + 1);
            const double gSmallest = ChromaCompensation(high);
            const double gLargest = ChromaCompensation(low);
            const double meanChromaPrime = (1.0 + gLargest) * high;
            const double sc = 1.0 + 0.045 * meanChromaPrime;
            const double sh = 1.0 + 0.015 * meanChromaPrime * kMaximumT;
            table[static_cast<std::size_t>(k)] = {(1.0 + gSmallest) * (1.0 + gSmallest), gLargest,
                                                  RotationFactor(meanChromaPrime), 1.0 / (sc * sc), 1.0 / (sh * sh)};
        }
        return table;
    }();
    return steps;
}

// |sin 2Δθ| at its largest for a mean hue at least a quarter step count
// of degrees from 275°.
constexpr int kHueSteps = 400;

const std::array<double, kHueSteps>& HueSteps()
{
    static const std::array<double, kHueSteps> steps = [] {
        std::array<double, kHueSteps> table{};
        for (int k = 0; k < kHueSteps; ++k) {
            const double away = 0.25 * k / 25.0;
            const double rotation = 30.0 * std::exp(-away * away) * 1.000001;
            table[static_cast<std::size_t>(k)] = std::min(kSin60, std::sin(2.0 * rotation * 0.017453292519943295) * 1.000001);
        }
        return table;
    }();
    return steps;
}

} // namespace

TNearestColour::TEntry TNearestColour::EntryOf(const TLab& lab, int index)
{
    const double hue = HueDegrees(lab);
    // a' = (1 + G) a moves a hue towards the a axis of its quadrant.
    const bool towards180 = lab.a < 0.0;
    return {lab, Chroma(lab), towards180 ? 180.0 : hue, towards180 ? hue : 360.0, index};
}

double TNearestColour::LowerBound(const TEntry& colour, const TEntry& entry)
{
    const double dL = entry.lab.L - colour.lab.L;
    const double sl = 1.0 + 0.015 * std::fabs(0.5 * (entry.lab.L + colour.lab.L) - 50.0);
    const double lightness = dL * dL / (sl * sl);
    const double meanChroma = 0.5 * (colour.chroma + entry.chroma);
    if (!(meanChroma < 0.25 * kChromaSteps))
        return lightness;
    const TChromaStep& step = ChromaSteps()[static_cast<std::size_t>(4.0 * meanChroma)];

    double sinRotation = kSin60;
    if (colour.lab.b >= 0.0 && entry.lab.b >= 0.0) {
        sinRotation = kHueTiny;
    } else if (colour.lab.b < 0.0 && entry.lab.b < 0.0) {
        const double away = std::max({0.0, 0.5 * (colour.hueLow + entry.hueLow) - 275.0,
                                      275.0 - 0.5 * (colour.hueHigh + entry.hueHigh)});
        sinRotation = away < 0.25 * kHueSteps ? HueSteps()[static_cast<std::size_t>(4.0 * away)] : kHueTiny;
    }
    const double da = entry.lab.a - colour.lab.a;
    const double db = entry.lab.b - colour.lab.b;
    const double d2 = step.aScale * da * da + db * db;
    const double chromaStep = std::fabs(colour.chroma - entry.chroma)
        + step.gLargest * std::max(colour.chroma, entry.chroma);
    const double x2 = std::min(chromaStep * chromaStep, d2);
    const double chromaAndHue = (d2 - x2) * step.inverseSh2 + x2 * step.inverseSc2;
    return lightness + (1.0 - 0.5 * step.rc * sinRotation) * chromaAndHue;
}

double TNearestColour::LowerBound(const TEntry& colour, const TNode& node)
{
    double lightness = 0.0;
    if (colour.lab.L < node.low[0] || colour.lab.L > node.high[0]) {
        const double dL = colour.lab.L < node.low[0] ? node.low[0] - colour.lab.L : colour.lab.L - node.high[0];
        const double sl = 1.0 + 0.015 * std::max(std::fabs(0.5 * (colour.lab.L + node.low[0]) - 50.0),
                                                 std::fabs(0.5 * (colour.lab.L + node.high[0]) - 50.0));
        lightness = dL * dL / (sl * sl);
    }
    const double largestMeanChroma = 0.5 * (colour.chroma + node.largestChroma);
    if (!(largestMeanChroma < 0.25 * kChromaSteps))
        return lightness;
    const TChromaStep& step = ChromaSteps()[static_cast<std::size_t>(4.0 * largestMeanChroma)];
    const double da = std::max({0.0, node.low[1] - colour.lab.a, colour.lab.a - node.high[1]});
    const double db = std::max({0.0, node.low[2] - colour.lab.b, colour.lab.b - node.high[2]});
    const double sinRotation = colour.lab.b >= 0.0 && node.low[2] >= 0.0 ? kHueTiny : kSin60;
    return lightness + (1.0 - 0.5 * step.rc * sinRotation) * step.inverseSc2 * (step.aScale * da * da + db * db);
}

TNearestColour::TNearestColour(const std::vector<TLab>& entries)
{
    fEntries.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        fEntries.push_back(EntryOf(entries[i], static_cast<int>(i)));
    if (!fEntries.empty()) {
        fNodes.resize(1);
        Build(0, 0, Size());
    }
    fPositionOf.resize(entries.size());
    for (std::size_t i = 0; i < fEntries.size(); ++i)
        fPositionOf[static_cast<std::size_t>(fEntries[i].index)] = static_cast<int>(i);
}

// Fills node self for entries [begin, end) and the nodes below it.
void TNearestColour::Build(int self, int begin, int end)
{
    constexpr int kLeafSize = 6;
    TNode node{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}, 0.0, begin, end, -1};
    for (int i = begin; i < end; ++i) {
        const TEntry& entry = fEntries[static_cast<std::size_t>(i)];
        const double values[3] = {entry.lab.L, entry.lab.a, entry.lab.b};
        for (int d = 0; d < 3; ++d) {
            node.low[d] = std::min(node.low[d], values[d]);
            node.high[d] = std::max(node.high[d], values[d]);
        }
        node.largestChroma = std::max(node.largestChroma, entry.chroma);
    }
    if (end - begin > kLeafSize) {
        int widest = 0;
        for (int d = 1; d < 3; ++d)
            if (node.high[d] - node.low[d] > node.high[widest] - node.low[widest])
                widest = d;
        const auto value = [widest](const TEntry& entry) {
            return widest == 0 ? entry.lab.L : widest == 1 ? entry.lab.a : entry.lab.b;
        };
        const int middle = begin + (end - begin) / 2;
        std::nth_element(fEntries.begin() + begin, fEntries.begin() + middle, fEntries.begin() + end,
                         [&](const TEntry& x, const TEntry& y) {
                             return value(x) < value(y) || (value(x) == value(y) && x.index < y.index);
                         });
        node.children = static_cast<int>(fNodes.size());
        fNodes.resize(fNodes.size() + 2);
        Build(node.children, begin, middle);
        Build(node.children + 1, middle, end);
    }
    fNodes[static_cast<std::size_t>(self)] = node;
}

int TNearestColour::Nearest(const TLab& lab, int hint) const
{
    const int count = Size();
    if (count == 0)
        return -1;
    const TEntry colour = EntryOf(lab, -1);
    const int first = hint >= 0 && hint < count ? fPositionOf[static_cast<std::size_t>(hint)] : 0;
    const TEntry& firstEntry = fEntries[static_cast<std::size_t>(first)];
    int best = firstEntry.index;
    double bestDifference = Ciede2000(lab, colour.chroma, firstEntry.lab, firstEntry.chroma);
    double limit = bestDifference * bestDifference * (1.0 + kRounding) + kRounding;

    // Depth-first, the child with the smaller bound first; a box's bound is
    // checked again when it is taken, as the limit may have fallen since.
    struct TVisit {
        int node;
        double bound;
    };
    TVisit stack[64];
    int depth = 0;
    stack[depth++] = {0, 0.0};
    while (depth > 0) {
        const TVisit visit = stack[--depth];
        if (visit.bound > limit)
            continue;
        const TNode& node = fNodes[static_cast<std::size_t>(visit.node)];
        if (node.children >= 0) {
            const double left = LowerBound(colour, fNodes[static_cast<std::size_t>(node.children)]);
            const double right = LowerBound(colour, fNodes[static_cast<std::size_t>(node.children) + 1]);
            const TVisit nearer = left <= right ? TVisit{node.children, left} : TVisit{node.children + 1, right};
            const TVisit farther = left <= right ? TVisit{node.children + 1, right} : TVisit{node.children, left};
            if (farther.bound <= limit)
                stack[depth++] = farther;
            if (nearer.bound <= limit)
                stack[depth++] = nearer;
            continue;
        }
        for (int position = node.begin; position < node.end; ++position) {
            if (position == first)
                continue;
            const TEntry& entry = fEntries[static_cast<std::size_t>(position)];
            if (LowerBound(colour, entry) > limit)
                continue;
            const double difference = Ciede2000(lab, colour.chroma, entry.lab, entry.chroma);
            if (difference < bestDifference || (difference == bestDifference && entry.index < best)) {
                best = entry.index;
                bestDifference = difference;
                limit = bestDifference * bestDifference * (1.0 + kRounding) + kRounding;
            }
        }
    }
    return best;
}

} // namespace pix
