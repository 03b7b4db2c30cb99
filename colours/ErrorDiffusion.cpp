#include "colours/ErrorDiffusion.h"

#include <algorithm>

namespace pix {

namespace {

std::vector<TLab> LabsOf(const std::vector<int32_t>& colours)
{
    std::vector<TLab> labs;
    labs.reserve(colours.size());
    for (const int32_t colour : colours)
        labs.push_back(LabOfColour(colour));
    return labs;
}

void Carry(TLab& to, const TLab& error, double share)
{
    to.L += error.L * share;
    to.a += error.a * share;
    to.b += error.b * share;
}

} // namespace

TErrorDiffusion::TErrorDiffusion(const std::vector<int32_t>& reducedColours, int width)
    : fLabs(LabsOf(reducedColours))
    , fNearest(fLabs)
    , fWidth(width)
    , fThisRow(static_cast<std::size_t>(width) + 2)
    , fNextRow(static_cast<std::size_t>(width) + 2)
{
}

void TErrorDiffusion::Row(const int32_t* colours, int* reduced)
{
    const int step = fLeftToRight ? 1 : -1;
    int last = -1;
    for (int i = 0; i < fWidth; ++i) {
        const int x = fLeftToRight ? i : fWidth - 1 - i;
        const TLab& carried = fThisRow[static_cast<std::size_t>(x) + 1];
        const TLab own = LabOfColour(colours[x]);
        // Held to the colours a picture can have, so that errors cannot
        // grow without end where no reduced colour is near.
        const TLab wanted{std::clamp(own.L + carried.L, 0.0, 100.0), std::clamp(own.a + carried.a, -128.0, 128.0),
                          std::clamp(own.b + carried.b, -128.0, 128.0)};
        last = fNearest.Nearest(wanted, last);
        reduced[x] = last;
        const TLab& got = fLabs[static_cast<std::size_t>(last)];
        const TLab error{wanted.L - got.L, wanted.a - got.a, wanted.b - got.b};
        const auto at = [x](std::vector<TLab>& row, int offset) -> TLab& {
            return row[static_cast<std::size_t>(x + 1 + offset)];
        };
        Carry(at(fThisRow, step), error, 7.0 / 16.0);
        Carry(at(fNextRow, -step), error, 3.0 / 16.0);
        Carry(at(fNextRow, 0), error, 5.0 / 16.0);
        Carry(at(fNextRow, step), error, 1.0 / 16.0);
    }
    std::swap(fThisRow, fNextRow);
    std::fill(fNextRow.begin(), fNextRow.end(), TLab{});
    fLeftToRight = !fLeftToRight;
}

} // namespace pix
