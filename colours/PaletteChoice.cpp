// Choosing N colours for a picture, per distinct colour:
//   distinct colours --Lab, pooled into 6-bit cells when very many--> points
//   --median cut--> N boxes --k-means steps--> N centres --rounded--> sRGB
// Every sum runs in a fixed order and every sort has a total order, so the
// result does not depend on the standard library's sorting.

#include "colours/PaletteChoice.h"

#include "colours/NearestColour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace pix {

namespace {

// More distinct colours than this are pooled by the top 6 bits of each
// channel (at most 2^18 cells), which keeps the k-means steps short for
// photos with millions of colours; fewer are used as they are.
constexpr std::size_t kMostPoints = 1 << 17;
constexpr int kMeansSteps = 12;

struct TPoint {
    TLab lab;
    double weight;
    int32_t key; // a colour value or a cell, for a total order
};

double Value(const TLab& lab, int axis)
{
    return axis == 0 ? lab.L : axis == 1 ? lab.a : lab.b;
}

double SquaredDistance(const TLab& x, const TLab& y)
{
    return (x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}

std::vector<TPoint> PointsOf(const std::vector<TWeightedColour>& colours, std::span<const TLab> labs)
{
    std::vector<TPoint> points;
    if (colours.size() <= kMostPoints) {
        points.reserve(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i)
            points.push_back({labs[i], static_cast<double>(colours[i].pixels), colours[i].colour});
        return points;
    }
    constexpr int kCells = 1 << 18;
    std::vector<std::array<double, 4>> sums(kCells); // weight, weighted L, a, b
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const TWeightedColour& colour = colours[i];
        const int32_t cell = (colour.colour >> 2 & 0x3F) | (colour.colour >> 10 & 0x3F) << 6 | (colour.colour >> 18 & 0x3F) << 12;
        const TLab& lab = labs[i];
        const double weight = static_cast<double>(colour.pixels);
        auto& sum = sums[static_cast<std::size_t>(cell)];
        sum[0] += weight;
        sum[1] += weight * lab.L;
        sum[2] += weight * lab.a;
        sum[3] += weight * lab.b;
    }
    for (int32_t cell = 0; cell < kCells; ++cell) {
        const auto& sum = sums[static_cast<std::size_t>(cell)];
        if (sum[0] > 0)
            points.push_back({{sum[1] / sum[0], sum[2] / sum[0], sum[3] / sum[0]}, sum[0], cell});
    }
    return points;
}

// Weighted sums of a run of points: what a box's mean and squared error
// come from.
struct TSums {
    double weight = 0;
    double first[3] = {0, 0, 0};
    double second = 0; // weighted |x|²

    void Add(const TPoint& p)
    {
        weight += p.weight;
        first[0] += p.weight * p.lab.L;
        first[1] += p.weight * p.lab.a;
        first[2] += p.weight * p.lab.b;
        second += p.weight * (p.lab.L * p.lab.L + p.lab.a * p.lab.a + p.lab.b * p.lab.b);
    }
    double Error() const
    {
        return second - (first[0] * first[0] + first[1] * first[1] + first[2] * first[2]) / weight;
    }
    TLab Mean() const { return {first[0] / weight, first[1] / weight, first[2] / weight}; }
};

struct TBox {
    int begin;
    int end;
    double error;
};

TSums SumsOf(const std::vector<TPoint>& points, int begin, int end)
{
    TSums sums;
    for (int i = begin; i < end; ++i)
        sums.Add(points[static_cast<std::size_t>(i)]);
    return sums;
}

// Splits box's points along the axis of largest weighted spread where the
// halves' squared error is least; returns the split position.
int SplitBox(std::vector<TPoint>& points, const TBox& box)
{
    const TSums sums = SumsOf(points, box.begin, box.end);
    const TLab mean = sums.Mean();
    double spread[3] = {0, 0, 0};
    for (int i = box.begin; i < box.end; ++i) {
        const TPoint& p = points[static_cast<std::size_t>(i)];
        spread[0] += p.weight * (p.lab.L - mean.L) * (p.lab.L - mean.L);
        spread[1] += p.weight * (p.lab.a - mean.a) * (p.lab.a - mean.a);
        spread[2] += p.weight * (p.lab.b - mean.b) * (p.lab.b - mean.b);
    }
    const int axis = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : spread[1] >= spread[2] ? 1 : 2;
    std::sort(points.begin() + box.begin, points.begin() + box.end, [axis](const TPoint& x, const TPoint& y) {
        return Value(x.lab, axis) < Value(y.lab, axis) || (Value(x.lab, axis) == Value(y.lab, axis) && x.key < y.key);
    });
    TSums left;
    int best = box.begin + 1;
    double bestError = -1;
    for (int i = box.begin; i + 1 < box.end; ++i) {
        left.Add(points[static_cast<std::size_t>(i)]);
        TSums right;
        right.weight = sums.weight - left.weight;
        for (int d = 0; d < 3; ++d)
            right.first[d] = sums.first[d] - left.first[d];
        right.second = sums.second - left.second;
        if (right.weight <= 0)
            break;
        const double error = left.Error() + right.Error();
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = i + 1;
        }
    }
    return best;
}

std::vector<TLab> MedianCut(std::vector<TPoint>& points, int count)
{
    std::vector<TBox> boxes{{0, static_cast<int>(points.size()), SumsOf(points, 0, static_cast<int>(points.size())).Error()}};
    // The boxes that can be split, the one of largest error on top, of
    // equal errors the first.
    const auto before = [&boxes](int x, int y) {
        const TBox& bx = boxes[static_cast<std::size_t>(x)];
        const TBox& by = boxes[static_cast<std::size_t>(y)];
        return bx.error < by.error || (bx.error == by.error && x > y);
    };
    std::vector<int> splittable;
    const auto offer = [&](int index) {
        const TBox& box = boxes[static_cast<std::size_t>(index)];
        if (box.end - box.begin > 1 && box.error > 0) {
            splittable.push_back(index);
            std::push_heap(splittable.begin(), splittable.end(), before);
        }
    };
    offer(0);
    while (static_cast<int>(boxes.size()) < count && !splittable.empty()) {
        std::pop_heap(splittable.begin(), splittable.end(), before);
        const int widest = splittable.back();
        splittable.pop_back();
        const TBox box = boxes[static_cast<std::size_t>(widest)];
        const int split = SplitBox(points, box);
        boxes[static_cast<std::size_t>(widest)] = {box.begin, split, SumsOf(points, box.begin, split).Error()};
        boxes.push_back({split, box.end, SumsOf(points, split, box.end).Error()});
        offer(widest);
        offer(static_cast<int>(boxes.size()) - 1);
    }
    std::vector<TLab> centres;
    for (const TBox& box : boxes)
        centres.push_back(SumsOf(points, box.begin, box.end).Mean());
    return centres;
}

// The nearest centre of each point, ties to the first, as the centres
// move from step to step. Most points keep theirs without measuring every
// centre: each point carries an upper bound of the distance to its own
// centre and a lower bound of the distance to every other, moved by how
// far the centres moved; while the first stays below the second, or below
// half the distance from its centre to the nearest other, no other centre
// can be nearer.
class TAssignment {
public:
    void Assign(const std::vector<TPoint>& points, const std::vector<TLab>& centres)
    {
        const std::size_t k = centres.size();
        fTree.resize(1);
        fOrder.resize(k);
        std::iota(fOrder.begin(), fOrder.end(), 0);
        Build(centres, 0, 0, static_cast<int>(k));
        // A centre's nearest other is the second nearest to its own place.
        std::vector<double> halfGap(k);
        for (std::size_t c = 0; c < k; ++c)
            halfGap[c] = 0.5 * std::sqrt(NearestTwo(centres[c], centres).second);
        if (fOf.empty()) {
            fOf.resize(points.size());
            fUpper.resize(points.size());
            fLower.resize(points.size());
            for (std::size_t p = 0; p < points.size(); ++p)
                Measure(p, points[p], centres);
            fCentres = centres;
            return;
        }
        // How far each centre moved; the farthest two, so that a point's
        // own centre is left out of what its lower bound loses.
        std::vector<double> moved(k);
        std::size_t farthest = 0;
        double secondFarthest = 0.0;
        for (std::size_t c = 0; c < k; ++c) {
            moved[c] = std::sqrt(SquaredDistance(fCentres[c], centres[c]));
            if (moved[c] > moved[farthest]) {
                secondFarthest = moved[farthest];
                farthest = c;
            } else if (c != farthest) {
                secondFarthest = std::max(secondFarthest, moved[c]);
            }
        }
        for (std::size_t p = 0; p < points.size(); ++p) {
            const std::size_t of = static_cast<std::size_t>(fOf[p]);
            fUpper[p] += moved[of];
            fLower[p] -= of == farthest ? secondFarthest : moved[farthest];
            const double enough = std::max(halfGap[of], fLower[p]);
            if (fUpper[p] < enough)
                continue;
            fUpper[p] = std::sqrt(SquaredDistance(points[p].lab, centres[of]));
            if (fUpper[p] < enough)
                continue;
            Measure(p, points[p], centres);
        }
        fCentres = centres;
    }
    const std::vector<int>& Of() const { return fOf; }

private:
    // The centres in a k-d tree: node self for centres [begin, end) of
    // fOrder, split at the median of the widest axis.
    void Build(const std::vector<TLab>& centres, int self, int begin, int end)
    {
        constexpr int kLeafSize = 4;
        TNode node{begin, end, 0, 0.0, -1};
        if (end - begin > kLeafSize) {
            double low[3] = {1e300, 1e300, 1e300};
            double high[3] = {-1e300, -1e300, -1e300};
            for (int i = begin; i < end; ++i)
                for (int axis = 0; axis < 3; ++axis) {
                    const double v = Value(centres[static_cast<std::size_t>(fOrder[static_cast<std::size_t>(i)])], axis);
                    low[axis] = std::min(low[axis], v);
                    high[axis] = std::max(high[axis], v);
                }
            for (int axis = 1; axis < 3; ++axis)
                if (high[axis] - low[axis] > high[node.axis] - low[node.axis])
                    node.axis = axis;
            const int middle = begin + (end - begin) / 2;
            const auto value = [&](int c) { return Value(centres[static_cast<std::size_t>(c)], node.axis); };
            std::nth_element(fOrder.begin() + begin, fOrder.begin() + middle, fOrder.begin() + end,
                             [&](int x, int y) { return value(x) < value(y) || (value(x) == value(y) && x < y); });
            node.split = value(fOrder[static_cast<std::size_t>(middle)]);
            node.children = static_cast<int>(fTree.size());
            fTree.resize(fTree.size() + 2);
            Build(centres, node.children, begin, middle);
            Build(centres, node.children + 1, middle, end);
        }
        fTree[static_cast<std::size_t>(self)] = node;
    }

    struct TNearest {
        int of;
        double best;   // squared distances
        double second;
    };

    // The nearest centre and the distance to the next, from the tree: a
    // side of a split is left when the distance to the split alone is
    // beyond the second nearest.
    TNearest NearestTwo(const TLab& lab, const std::vector<TLab>& centres) const
    {
        TNearest nearest{0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        const auto search = [&](const auto& self, int index) -> void {
            const TNode& node = fTree[static_cast<std::size_t>(index)];
            if (node.children < 0) {
                for (int i = node.begin; i < node.end; ++i) {
                    const int c = fOrder[static_cast<std::size_t>(i)];
                    const double d = SquaredDistance(lab, centres[static_cast<std::size_t>(c)]);
                    if (d < nearest.best || (d == nearest.best && c < nearest.of)) {
                        nearest.second = nearest.best;
                        nearest.best = d;
                        nearest.of = c;
                    } else if (d < nearest.second) {
                        nearest.second = d;
                    }
                }
                return;
            }
            const double beyond = Value(lab, node.axis) - node.split;
            self(self, beyond < 0.0 ? node.children : node.children + 1);
            if (beyond * beyond <= nearest.second)
                self(self, beyond < 0.0 ? node.children + 1 : node.children);
        };
        search(search, 0);
        return nearest;
    }

    void Measure(std::size_t p, const TPoint& point, const std::vector<TLab>& centres)
    {
        const TNearest nearest = NearestTwo(point.lab, centres);
        fOf[p] = nearest.of;
        fUpper[p] = std::sqrt(nearest.best);
        fLower[p] = std::sqrt(nearest.second);
    }

    struct TNode {
        int begin;
        int end;
        int axis;
        double split;
        int children; // -1 for a leaf
    };
    std::vector<int> fOf;
    std::vector<double> fUpper;
    std::vector<double> fLower;
    std::vector<TLab> fCentres;
    std::vector<TNode> fTree;
    std::vector<int> fOrder; // the centres in the order of the tree's leaves
};

// Fixed k-means steps from the median cut's centres; moveCentre(centre)
// may move each new centre before the next step. Nothing when cancelled.
template <class TMove>
std::optional<std::vector<TLab>> KMeans(const std::vector<TPoint>& points, std::vector<TLab> centres, TMove moveCentre,
                                        const TExportProgress& progress)
{
    TAssignment assignment;
    for (int step = 0; step < kMeansSteps; ++step) {
        assignment.Assign(points, centres);
        std::vector<TSums> sums(centres.size());
        for (std::size_t p = 0; p < points.size(); ++p)
            sums[static_cast<std::size_t>(assignment.Of()[p])].Add(points[p]);
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (sums[c].weight > 0)
                centres[c] = moveCentre(sums[c].Mean());
        if (progress && !progress(step + 1, kMeansSteps))
            return std::nullopt;
    }
    return centres;
}

} // namespace

std::optional<std::vector<int32_t>> ChooseColours(const std::vector<TWeightedColour>& colours,
                                                  std::span<const TLab> labs, int count,
                                                  const TExportProgress& progress)
{
    std::vector<int32_t> chosen;
    if (static_cast<int>(colours.size()) <= count) {
        for (const TWeightedColour& colour : colours)
            chosen.push_back(colour.colour);
        return chosen;
    }
    std::vector<TPoint> points = PointsOf(colours, labs);
    const auto centres = KMeans(points, MedianCut(points, count), [](const TLab& mean) { return mean; }, progress);
    if (!centres)
        return std::nullopt;
    for (const TLab& centre : *centres) {
        const int32_t colour = ColourOfLab(centre);
        if (std::find(chosen.begin(), chosen.end(), colour) == chosen.end())
            chosen.push_back(colour);
    }
    return chosen;
}

std::optional<std::vector<int>> ChoosePaletteEntries(const std::vector<TWeightedColour>& colours,
                                                     std::span<const TLab> labs, const std::vector<TLab>& palette,
                                                     int count, const TExportProgress& progress)
{
    std::vector<int> chosen;
    if (static_cast<int>(palette.size()) <= count) {
        chosen.resize(palette.size());
        std::iota(chosen.begin(), chosen.end(), 0);
        return chosen;
    }
    const TNearestColour nearest(palette);
    std::vector<TPoint> points = PointsOf(colours, labs);
    const auto toEntry = [&](const TLab& mean) { return palette[static_cast<std::size_t>(nearest.Nearest(mean))]; };
    std::vector<TLab> centres = MedianCut(points, count);
    for (TLab& centre : centres)
        centre = toEntry(centre);
    const auto moved = KMeans(points, centres, toEntry, progress);
    if (!moved)
        return std::nullopt;
    for (const TLab& centre : *moved)
        chosen.push_back(nearest.Nearest(centre));
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

} // namespace pix
