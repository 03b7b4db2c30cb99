#include "colours/NearestColour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pix {

namespace {

// A bound prunes only beyond this share of the best difference: it and the
// difference are both rounded, the difference in some 200 operations of
// relative error 2^-53 each. The tables below are bounds too, so the C
// library's last bits do not matter for them.
constexpr double kRounding = 1e-9;

// The squared difference beyond which a bound prunes, for the best
// squared difference found.
double Limit(double squared)
{
    return squared * (1.0 + kRounding) + kRounding;
}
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

TNearestColour::TBox TNearestColour::TBox::Empty()
{
    constexpr double kHuge = std::numeric_limits<double>::max();
    return {{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}, kHuge, 0.0};
}

void TNearestColour::TBox::Add(const TLab& lab, double chroma)
{
    const double values[3] = {lab.L, lab.a, lab.b};
    for (int d = 0; d < 3; ++d) {
        low[d] = std::min(low[d], values[d]);
        high[d] = std::max(high[d], values[d]);
    }
    chromaLow = std::min(chromaLow, chroma);
    chromaHigh = std::max(chromaHigh, chroma);
}

TNearestColour::TEntry TNearestColour::PointOf(const TLab& lab, double chroma)
{
    // The hue range counts only where b < 0.
    double hueLow = 0.0;
    double hueHigh = 0.0;
    if (lab.b < 0.0) {
        const double hue = HueDegrees(lab);
        hueLow = lab.a < 0.0 ? 180.0 : hue;
        hueHigh = lab.a < 0.0 ? hue : 360.0;
    }
    return {lab, chroma, hueLow, hueHigh, -1, {}};
}

TNearestColour::TEntry TNearestColour::EntryOf(const TLab& lab, int index)
{
    const double hue = HueDegrees(lab);
    const double chroma = Chroma(lab);
    // a' = (1 + G) a moves a hue towards the a axis of its quadrant.
    const bool towards180 = lab.a < 0.0;
    TBox box = TBox::Empty();
    box.Add(lab, chroma);
    return {lab, chroma, towards180 ? 180.0 : hue, towards180 ? hue : 360.0, index, box};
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

double TNearestColour::LowerBound(const TBox& first, const TBox& second)
{
    const auto gap = [&](int d) {
        return std::max(0.0, std::max(first.low[d] - second.high[d], second.low[d] - first.high[d]));
    };
    const double dL = gap(0);
    double lightness = 0.0;
    if (dL > 0.0) {
        const double sl = 1.0 + 0.015 * std::max(std::fabs(0.5 * (first.low[0] + second.low[0]) - 50.0),
                                                 std::fabs(0.5 * (first.high[0] + second.high[0]) - 50.0));
        lightness = dL * dL / (sl * sl);
    }
    const double largestMeanChroma = 0.5 * (first.chromaHigh + second.chromaHigh);
    if (!(largestMeanChroma < 0.25 * kChromaSteps))
        return lightness;
    const auto& steps = ChromaSteps();
    const TChromaStep& largest = steps[static_cast<std::size_t>(4.0 * largestMeanChroma)];
    const TChromaStep& smallest = steps[static_cast<std::size_t>(2.0 * (first.chromaLow + second.chromaLow))];
    const double da = gap(1);
    const double db = gap(2);
    const double d2 = largest.aScale * da * da + db * db;
    const double chromaStep = std::max(first.chromaHigh - second.chromaLow, second.chromaHigh - first.chromaLow)
        + smallest.gLargest * std::max(first.chromaHigh, second.chromaHigh);
    const double x2 = std::min(chromaStep * chromaStep, d2);
    const double chromaAndHue = (d2 - x2) * largest.inverseSh2 + x2 * largest.inverseSc2;
    const double sinRotation = first.low[2] >= 0.0 && second.low[2] >= 0.0 ? kHueTiny : kSin60;
    return lightness + (1.0 - 0.5 * largest.rc * sinRotation) * chromaAndHue;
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
    TNode node{TBox::Empty(), begin, end, -1};
    for (int i = begin; i < end; ++i) {
        const TEntry& entry = fEntries[static_cast<std::size_t>(i)];
        node.box.Add(entry.lab, entry.chroma);
    }
    if (end - begin > kLeafSize) {
        int widest = 0;
        for (int d = 1; d < 3; ++d)
            if (node.box.high[d] - node.box.low[d] > node.box.high[widest] - node.box.low[widest])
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
    double bestSquared = Ciede2000Squared(lab, colour.chroma, firstEntry.lab, firstEntry.chroma);
    double limit = Limit(bestSquared);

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
            const double left = LowerBound(colour.box, fNodes[static_cast<std::size_t>(node.children)].box);
            const double right = LowerBound(colour.box, fNodes[static_cast<std::size_t>(node.children) + 1].box);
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
            const double squared = Ciede2000Squared(lab, colour.chroma, entry.lab, entry.chroma);
            if (squared < bestSquared || (squared == bestSquared && entry.index < best)) {
                best = entry.index;
                bestSquared = squared;
                limit = Limit(bestSquared);
            }
        }
    }
    return best;
}

void TNearestColour::EntriesWithin(const TBox& box, double limit, std::vector<TCandidate>& candidates) const
{
    candidates.clear();
    int stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const TNode& node = fNodes[static_cast<std::size_t>(stack[--depth])];
        if (node.children < 0) {
            for (int position = node.begin; position < node.end; ++position) {
                const double bound = LowerBound(fEntries[static_cast<std::size_t>(position)].box, box);
                if (bound <= limit)
                    candidates.push_back({position, bound});
            }
            continue;
        }
        for (const int child : {node.children, node.children + 1})
            if (LowerBound(fNodes[static_cast<std::size_t>(child)].box, box) <= limit)
                stack[depth++] = child;
    }
}

void TNearestColour::SortByBound(std::vector<TCandidate>& candidates)
{
    // Few: an insertion sort.
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const TCandidate moving = candidates[i];
        std::size_t j = i;
        for (; j > 0 && (candidates[j - 1].bound > moving.bound
                         || (candidates[j - 1].bound == moving.bound && candidates[j - 1].position > moving.position));
             --j)
            candidates[j] = candidates[j - 1];
        candidates[j] = moving;
    }
}

// One of the colours of a cell: its difference to the cell's guess is at
// least its nearest difference.
struct TNearestColour::TCellColour {
    TLab lab;
    double chroma;
    double squaredToGuess; // to the cell's guess
    int at;   // where it is in the list of colours
    int code; // the channels' low three bits, interleaved: blue, green, red from the highest
};

// The search per cell. A cell of the RGB cube starts as 8 x 8 x 8 values
// (a box in CIELAB around its colours) with one guess, the entry nearest
// the box's middle. An entry can answer for a colour of the cell only if
// its bound over the box is within the largest difference of a colour to
// the guess. A cell whose colours can still have more than one answer is
// split by the next bit of each channel, down to single values, the
// entries that may answer narrowing each time; its colours are in the
// order of their interleaved low bits, so that every part of a split is
// a run of them. Splitting a few colours costs more than it saves: they
// are searched one by one among the cell's entries.
class TNearestColour::TCellSearch {
public:
    static constexpr int kTopBits = 3; // the first cells: 8 values a channel

    TCellSearch(const TNearestColour& nearest, std::vector<int>& answers)
        : fNearest(nearest)
        , fAnswers(answers)
    {
    }

    void Cell(std::span<TCellColour> colours)
    {
        TBox box = TBox::Empty();
        for (const TCellColour& colour : colours)
            box.Add(colour.lab, colour.chroma);
        const TLab middle{0.5 * (box.low[0] + box.high[0]), 0.5 * (box.low[1] + box.high[1]),
                          0.5 * (box.low[2] + box.high[2])};
        fGuess = fNearest.fPositionOf[static_cast<std::size_t>(fNearest.Nearest(middle))];
        const TEntry& guess = fNearest.fEntries[static_cast<std::size_t>(fGuess)];
        double largest = 0.0;
        for (TCellColour& colour : colours) {
            colour.squaredToGuess = Ciede2000Squared(colour.lab, colour.chroma, guess.lab, guess.chroma);
            largest = std::max(largest, colour.squaredToGuess);
        }
        fNearest.EntriesWithin(box, Limit(largest), fCandidates[0]);
        Refine(colours, kTopBits - 1, 0);
    }

private:
    static constexpr std::size_t kFewest = 64; // fewer colours are searched without a split

    // colours share the channels' bits above bit; fCandidates[level] holds
    // the entries that may answer for them.
    void Refine(std::span<TCellColour> colours, int bit, int level)
    {
        std::vector<TCandidate>& candidates = fCandidates[static_cast<std::size_t>(level)];
        if (candidates.size() <= 1) {
            const int answer = fNearest.fEntries[static_cast<std::size_t>(fGuess)].index;
            for (const TCellColour& colour : colours)
                fAnswers[static_cast<std::size_t>(colour.at)] = answer;
            return;
        }
        if (bit < 0 || colours.size() <= kFewest) {
            SortByBound(candidates);
            for (const TCellColour& colour : colours)
                Search(colour, candidates);
            return;
        }
        std::vector<TCandidate>& narrowed = fCandidates[static_cast<std::size_t>(level) + 1];
        std::size_t begin = 0;
        while (begin < colours.size()) {
            const int part = colours[begin].code >> (3 * bit);
            std::size_t end = begin + 1;
            while (end < colours.size() && colours[end].code >> (3 * bit) == part)
                ++end;
            const std::span<TCellColour> run = colours.subspan(begin, end - begin);
            begin = end;
            TBox box = TBox::Empty();
            double largest = 0.0;
            for (const TCellColour& colour : run) {
                box.Add(colour.lab, colour.chroma);
                largest = std::max(largest, colour.squaredToGuess);
            }
            const double limit = Limit(largest);
            narrowed.clear();
            for (const TCandidate& candidate : candidates) {
                const double bound = LowerBound(fNearest.fEntries[static_cast<std::size_t>(candidate.position)].box, box);
                if (bound <= limit)
                    narrowed.push_back({candidate.position, bound});
            }
            Refine(run, bit - 1, level + 1);
        }
    }

    // The nearest entry of one colour among the candidates, starting from
    // the guess.
    void Search(const TCellColour& colour, const std::vector<TCandidate>& candidates)
    {
        const TEntry& guess = fNearest.fEntries[static_cast<std::size_t>(fGuess)];
        int best = guess.index;
        double bestSquared = colour.squaredToGuess;
        double limit = Limit(bestSquared);
        const TEntry point = PointOf(colour.lab, colour.chroma);
        for (const TCandidate& candidate : candidates) {
            // The bound over the cell holds for each of its colours, and
            // the candidates come in its order.
            if (candidate.bound > limit)
                break;
            if (candidate.position == fGuess)
                continue;
            const TEntry& entry = fNearest.fEntries[static_cast<std::size_t>(candidate.position)];
            if (LowerBound(point, entry) > limit)
                continue;
            const double squared = Ciede2000Squared(colour.lab, colour.chroma, entry.lab, entry.chroma);
            if (squared < bestSquared || (squared == bestSquared && entry.index < best)) {
                best = entry.index;
                bestSquared = squared;
                limit = Limit(bestSquared);
            }
        }
        fAnswers[static_cast<std::size_t>(colour.at)] = best;
    }

    static constexpr std::size_t kLevels = kTopBits + 1;
    const TNearestColour& fNearest;
    std::vector<int>& fAnswers;
    int fGuess = 0;
    std::array<std::vector<TCandidate>, kLevels> fCandidates;
};

std::optional<std::vector<int>> TNearestColour::NearestOfColours(std::span<const int32_t> ascendingColours,
                                                                 std::span<const TLab> labs,
                                                                 const TExportProgress& progress) const
{
    std::vector<int> answers(ascendingColours.size(), -1);
    if (fEntries.empty())
        return answers;
    TCellSearch search(*this, answers);
    // The list ascends by blue first: the colours of one slab of eight blue
    // values are together. They are sorted into the slab's 32 x 32 cells of
    // red and green, and each cell's into the order of their low bits.
    constexpr int kTopBits = TCellSearch::kTopBits;
    constexpr int kCellBits = 8 - kTopBits;
    constexpr int kCellsOfSlab = 1 << (2 * kCellBits);
    constexpr int kCodes = 1 << (3 * kTopBits);
    constexpr int32_t kLow = (1 << kTopBits) - 1;
    const auto cellOf = [](int32_t value) {
        return (value >> (8 + kTopBits) & ((1 << kCellBits) - 1)) << kCellBits | (value >> kTopBits & ((1 << kCellBits) - 1));
    };
    // A channel's low bits spread to every third bit.
    static constexpr auto kSpread = [] {
        std::array<int, 1 << kTopBits> spread{};
        for (int low = 0; low < (1 << kTopBits); ++low)
            for (int bit = 0; bit < kTopBits; ++bit)
                spread[static_cast<std::size_t>(low)] |= (low >> bit & 1) << (3 * bit);
        return spread;
    }();
    const auto codeOf = [](int32_t value) {
        return kSpread[static_cast<std::size_t>(value >> 16 & kLow)] << 2 | kSpread[static_cast<std::size_t>(value >> 8 & kLow)] << 1
            | kSpread[static_cast<std::size_t>(value & kLow)];
    };
    std::vector<int> slab;
    std::vector<TCellColour> cell;
    std::vector<std::size_t> cellStarts(kCellsOfSlab + 1);
    std::vector<std::size_t> codeStarts(kCodes + 1);
    std::size_t begin = 0;
    while (begin < ascendingColours.size()) {
        const int32_t blue = ascendingColours[begin] >> (16 + kTopBits);
        std::size_t end = begin;
        while (end < ascendingColours.size() && ascendingColours[end] >> (16 + kTopBits) == blue)
            ++end;
        std::fill(cellStarts.begin(), cellStarts.end(), 0);
        for (std::size_t i = begin; i < end; ++i)
            ++cellStarts[static_cast<std::size_t>(cellOf(ascendingColours[i])) + 1];
        for (std::size_t c = 1; c <= kCellsOfSlab; ++c)
            cellStarts[c] += cellStarts[c - 1];
        slab.resize(end - begin);
        std::vector<std::size_t> next(cellStarts.begin(), cellStarts.end() - 1);
        for (std::size_t i = begin; i < end; ++i)
            slab[next[static_cast<std::size_t>(cellOf(ascendingColours[i]))]++] = static_cast<int>(i);
        for (std::size_t c = 0; c < kCellsOfSlab; ++c) {
            const std::span<const int> members = std::span(slab).subspan(cellStarts[c], cellStarts[c + 1] - cellStarts[c]);
            if (members.empty())
                continue;
            std::fill(codeStarts.begin(), codeStarts.end(), 0);
            for (const int at : members)
                ++codeStarts[static_cast<std::size_t>(codeOf(ascendingColours[static_cast<std::size_t>(at)])) + 1];
            for (std::size_t code = 1; code <= kCodes; ++code)
                codeStarts[code] += codeStarts[code - 1];
            cell.resize(members.size());
            for (const int at : members) {
                const int32_t value = ascendingColours[static_cast<std::size_t>(at)];
                const int code = codeOf(value);
                const TLab& lab = labs[static_cast<std::size_t>(at)];
                cell[codeStarts[static_cast<std::size_t>(code)]++] = {lab, Chroma(lab), 0.0, at, code};
            }
            search.Cell(cell);
        }
        begin = end;
        if (progress && !progress(static_cast<int64_t>(end), static_cast<int64_t>(ascendingColours.size())))
            return std::nullopt;
    }
    return answers;
}

} // namespace pix
