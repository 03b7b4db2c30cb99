/*
 * Reduces a picture to a given list of colours by error diffusion in CIELAB, with rows taken in
 * alternating directions. TDitheredPicture::Make reads the source bitmap row by row and passes
 * each row through one TErrorDiffusion that lives for the whole picture. It then writes the chosen
 * reduced colours as 24-bit pixels. TErrorDiffusion keeps the errors carried into the current row
 * and the next one, so rows must reach Row in top-to-bottom order.
 */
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

// Each error row is width + 2 long, with pixel x at x + 1, so shares pushed past either end land
// in a margin cell.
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
        // On right-to-left rows x runs down from width - 1, and step = -1 mirrors the kernel so
        // the 7/16 share still goes to the next pixel visited.
        const int x = fLeftToRight ? i : fWidth - 1 - i;
        const TLab& carried = fThisRow[static_cast<std::size_t>(x) + 1];
        const TLab own = LabOfColour(colours[x]);
        // Held to the colours a picture can have, so that errors cannot
        // grow without end where no reduced colour is near.
        const TLab wanted{std::clamp(own.L + carried.L, 0.0, 100.0), std::clamp(own.a + carried.a, -128.0, 128.0),
                          std::clamp(own.b + carried.b, -128.0, 128.0)};
        // The previous pixel's answer is the hint. last is -1 at the start of each row, so the
        // first search has no hint.
        last = fNearest.Nearest(wanted, last);
        reduced[x] = last;
        const TLab& got = fLabs[static_cast<std::size_t>(last)];
        // The error is taken from the clamped colour. For example, L 95 plus a carried 8 is
        // clamped to 100, and with a match at 90 the error carried on is 10, not 13.
        const TLab error{wanted.L - got.L, wanted.a - got.a, wanted.b - got.b};
        const auto at = [x](std::vector<TLab>& row, int offset) -> TLab& {
            return row[static_cast<std::size_t>(x + 1 + offset)];
        };
        Carry(at(fThisRow, step), error, 7.0 / 16.0);
        Carry(at(fNextRow, -step), error, 3.0 / 16.0);
        Carry(at(fNextRow, 0), error, 5.0 / 16.0);
        Carry(at(fNextRow, step), error, 1.0 / 16.0);
    }
    // The next row's errors become this row's, and the old buffer, margins included, is zeroed
    // before reuse.
    std::swap(fThisRow, fNextRow);
    std::fill(fNextRow.begin(), fNextRow.end(), TLab{});
    fLeftToRight = !fLeftToRight;
}

bool TDitheredPicture::Make(const TBitmap& picture, const std::vector<int32_t>& reducedColours,
                            const TExportProgress& progress)
{
    const int width = picture.Width();
    Reallocate(width, picture.Height(), pf24bit);
    TErrorDiffusion diffusion(reducedColours, width);
    std::vector<int32_t> colours(static_cast<std::size_t>(width));
    std::vector<int> reduced(static_cast<std::size_t>(width));
    const int64_t total = int64_t{width} * picture.Height();
    for (int y = 0; y < picture.Height(); ++y) {
        picture.ReadColours(0, y, width, colours.data());
        diffusion.Row(colours.data(), reduced.data());
        uint8_t* pixel = Row(y);
        for (const int entry : reduced) {
            const int32_t value = reducedColours[static_cast<std::size_t>(entry)];
            *pixel++ = static_cast<uint8_t>(value >> 16); // blue, green, red
            *pixel++ = static_cast<uint8_t>(value >> 8);
            *pixel++ = static_cast<uint8_t>(value);
        }
        // Progress counts pixels. In a picture 100 wide, it reports 300 after the third row.
        // Returning false skips Changed().
        if (progress && !progress(int64_t{y + 1} * width, total))
            return false;
    }
    Changed();
    return true;
}

} // namespace pix
