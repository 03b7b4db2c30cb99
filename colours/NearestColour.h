#pragma once

#include "colours/Cielab.h"
#include "colours/TableWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pix {

// The entry of a fixed list of CIELAB colours with the smallest CIEDE2000
// difference to a given colour; of equal differences, the one that comes
// first in the list. Exact, not approximate: an entry is passed over only
// when a lower bound of its difference is already above the best found.
//
// The bound, for colours x and p, in the formula's own terms:
//   ΔE² = (ΔL'/SL)² + A² + B² + RT·A·B,  A = ΔC'/SC,  B = ΔH'/SH.
// 1. |RT| <= ρ = RC |sin 2Δθ|, so A² + B² + RT·A·B >= (1 - ρ/2)(A² + B²).
//    |sin 2Δθ| <= sin 60° always; when both b >= 0 the primed hues lie in
//    [0°, 180°], so does their mean, and Δθ = 30° exp(-((H̄' - 275°)/25°)²)
//    is below 2e-5°; when both b < 0 the primed hues lie between the hue
//    and the a axis of its quadrant (a' = (1 + G) a only moves a hue
//    towards that axis), which bounds H̄' - 275°.
// 2. ΔC'² + ΔH'² = (a'x - a'p)² + (bx - bp)² = (1 + G)² Δa² + Δb² =: D²,
//    and |ΔC'| <= |Cx - Cp| + G max(Cx, Cp) =: X, since C <= C' <= (1 + G) C.
//    SH <= SC (T <= 1.573 < 3), so A² + B² >= (D² - min(X², D²)) / SH²
//    + min(X², D²) / SC², which grows with D² and falls with X²; SH and SC
//    are taken at their largest.
// 3. G falls as the mean chroma C̄ grows, and C̄' <= (1 + G) C̄; RC, SC and
//    SH grow with C̄'. Per quarter step of C̄ a table holds each at the end
//    of the step that makes the bound smaller.
// 4. SL = 1 + 0.015 u² / sqrt(20 + u²) <= 1 + 0.015 |u|, u = L̄ - 50.
// The same bound holds between two boxes in L, a and b, each with the
// range of its colours' chroma: ΔL, Δa and Δb at their smallest, X and SL
// at their largest, G at its largest for X and its smallest for D². Bounds
// prune only beyond a relative margin that covers the rounding of both
// sides.
class TNearestColour {
public:
    explicit TNearestColour(const std::vector<TLab>& entries);

    // The index of the nearest entry, -1 when there are none. hint, when
    // not -1, is an index to measure first, such as the answer for a
    // similar colour: the search prunes more the nearer it starts.
    int Nearest(const TLab& colour, int hint = -1) const;

    // The index of the nearest entry of each sRGB colour value of a list
    // ascending by value (red + 256 green + 65536 blue), whose CIELAB values
    // labs holds in the same order: the same answers
    // as Nearest, found per cell of the RGB cube rather than per colour,
    // so that only colours near the border between two entries' regions
    // are searched one by one, among a few entries. Progress is told of
    // the colours done; nothing when cancelled.
    std::optional<std::vector<int>> NearestOfColours(std::span<const int32_t> ascendingColours,
                                                     std::span<const TLab> labs,
                                                     const TExportProgress& progress = {}) const;

    int Size() const { return static_cast<int>(fEntries.size()); }

private:
    // A box in L, a and b with the range of its colours' chroma.
    struct TBox {
        double low[3];
        double high[3];
        double chromaLow;
        double chromaHigh;

        static TBox Empty();
        void Add(const TLab& lab, double chroma);
    };
    struct TEntry {
        TLab lab;
        double chroma;
        // where the primed hue can lie, for b < 0
        double hueLow;
        double hueHigh;
        int index;
        TBox box; // the entry alone
    };
    // A box of the tree: entries [begin, end) of fEntries; a leaf, or two
    // children at children and children + 1.
    struct TNode {
        TBox box;
        int begin;
        int end;
        int children; // -1 for a leaf
    };
    // An entry that may answer for a box of colours: its position in
    // fEntries and its bound over the box.
    struct TCandidate {
        int position;
        double bound;
    };
    struct TCellColour;
    class TCellSearch;

    static TEntry EntryOf(const TLab& lab, int index);
    // A colour to measure entries from, without its box.
    static TEntry PointOf(const TLab& lab, double chroma);
    static double LowerBound(const TEntry& colour, const TEntry& entry);
    static double LowerBound(const TBox& first, const TBox& second);
    void Build(int self, int begin, int end);
    // The entries whose bound over box is within limit, by bound.
    void EntriesWithin(const TBox& box, double limit, std::vector<TCandidate>& candidates) const;
    static void SortByBound(std::vector<TCandidate>& candidates);

    std::vector<TEntry> fEntries; // in the order of the tree's leaves
    std::vector<TNode> fNodes;    // the root first
    std::vector<int> fPositionOf; // where each index is in fEntries
};

} // namespace pix
