#pragma once

#include "platform/PlaneMemory.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pix {

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

struct TPaletteEntry {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    int32_t ColourValue() const { return Red + 256 * Green + 65536 * Blue; }
    bool operator==(const TPaletteEntry&) const = default;
};

// The machine cannot hold the pixels of a bitmap of the asked size.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bitmap of 1, 4, 8, 24 or 32 bits per pixel, rows top-down. Indexed
// pixels are kept one byte each and the others as blue, green, red (and
// alpha), so reading a pixel is a single lookup whatever the format.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(TBitmap&&) = default;
    TBitmap& operator=(TBitmap&&) = default;
    virtual ~TBitmap() = default;

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    TPixelFormat PixelFormat() const { return fPixelFormat; }
    TAlphaFormat AlphaFormat() const { return fAlphaFormat; }
    // The palette entries taken over from the picture; for the indexed
    // formats the first 2, 16 or 256 of them are the colour table.
    const std::vector<TPaletteEntry>& Palette() const { return fPalette; }

    // The colour value red + 256 green + 65536 blue of a pixel; -1 outside.
    int32_t Pixels(int x, int y) const;
    // The stored alpha of a pf32bit pixel, 255 for the other formats and 0
    // outside.
    uint8_t Alpha(int x, int y) const;
    // The colour values of count pixels of row y from x on, as Pixels gives
    // them; the range must lie inside the bitmap.
    void ReadColours(int x, int y, int count, int32_t* values) const;

    // True for the formats whose pixels are colour-table indexes.
    bool Indexed() const { return fPixelFormat != pf24bit && fPixelFormat != pf32bit; }
    // The colour value of a colour-table index, black beyond the table.
    int32_t ColourOfIndex(uint8_t index) const { return fColourOfIndex[index]; }
    // True when row y holds the same pixels as row y - 1, as the picture's
    // decoder found them; false where that is not known.
    bool RepeatsRowAbove(int y) const
    {
        return static_cast<std::size_t>(y) < fRepeatedRows.size() && fRepeatedRows[static_cast<std::size_t>(y)];
    }

    // The colour-table indexes of row y, a byte per pixel; indexed formats
    // only.
    const uint8_t* Indexes(int y) const { return Row(y); }
    // Calls run(first, length, colourValue) for each run of pixels of one
    // colour among count pixels of row y from x on, left to right; formats
    // pf24bit and pf32bit only. Pictures that patterns are made from are
    // mostly long runs, so what is done per run is done once for all of its
    // pixels.
    template <class Run>
    void ForEachRun(int x, int y, int count, Run&& run) const
    {
        if (fPixelFormat == pf24bit)
            ColourRuns<3>(Row(y), x, x + count, run);
        else
            ColourRuns<4>(Row(y), x, x + count, run);
    }

    bool Transparent = false;
    int32_t TransparentColor = 0;

    // Called after each change of size, format, palette, transparency and
    // pixels, so that a view can repaint.
    std::function<void()> OnChange;

protected:
    // Resizes and reformats in one allocation, checked against the memory
    // the machine can give before anything changes; every pixel becomes 0.
    void Reallocate(int width, int height, TPixelFormat format);
    void SetAlphaFormat(TAlphaFormat format) { fAlphaFormat = format; }
    void SetPalette(std::vector<TPaletteEntry> palette);
    // Which rows repeat the row above, entry y for row y.
    void SetRepeatedRows(std::vector<bool> rows) { fRepeatedRows = std::move(rows); }
    // Takes rows of this size and format that another object holds too,
    // instead of copying them: row y starts firstRowOffset + y * stride
    // bytes into pixels. They are read, never written.
    void SharePixels(std::shared_ptr<uint8_t[]> pixels, std::ptrdiff_t firstRowOffset, std::ptrdiff_t stride);
    uint8_t* Row(int y) { return fFirstRow + y * fStride; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(fWidth) * BytesPerPixel(); }
    std::size_t BytesPerPixel() const;
    void Changed() const;

private:
    const uint8_t* Row(int y) const { return fFirstRow + y * fStride; }
    void UpdateColourOfIndex();

    // Blue, green and red of a pixel as one number, read as four bytes:
    // the pixel's own three and the next one's first, dropped.
    static uint32_t KeyAt(const uint8_t* pixel)
    {
        static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
        uint32_t bytes;
        std::memcpy(&bytes, pixel, 4);
        return bytes & 0xFFFFFF;
    }
    // The same for the last pixel of a row, after which nothing may be read.
    static uint32_t LastKeyAt(const uint8_t* pixel) { return pixel[0] | pixel[1] << 8 | pixel[2] << 16; }
    // The colour value red + 256 green + 65536 blue: the key's bytes the
    // other way round.
    static int32_t ColourOfKey(uint32_t key)
    {
#if defined(__wasm__)
        // WebAssembly has no instruction for a byte swap: three bytes moved.
        return static_cast<int32_t>((key & 0xFF) << 16 | (key & 0xFF00) | key >> 16);
#else
        return static_cast<int32_t>(__builtin_bswap32(key) >> 8);
#endif
    }

    // A pixel's key is compared with the one before it, a branch the
    // processor foresees both in long runs and where every pixel differs.
    template <int Bytes, class Run>
    static void ColourRuns(const uint8_t* row, int x, int end, Run& run)
    {
        if (x >= end)
            return;
        const auto pixel = [row](int i) { return row + static_cast<std::size_t>(i) * Bytes; };
        const int last = end - 1;
        int first = x;
        uint32_t key = Bytes == 4 || x < last ? KeyAt(pixel(x)) : LastKeyAt(pixel(x));
        const auto next = [&](int i, uint32_t nextKey) {
            if (nextKey != key) {
                run(first, i - first, ColourOfKey(key));
                first = i;
                key = nextKey;
            }
        };
        for (int i = x + 1; i < last; ++i)
            next(i, KeyAt(pixel(i)));
        if (last > x)
            next(last, Bytes == 4 ? KeyAt(pixel(last)) : LastKeyAt(pixel(last)));
        run(first, end - first, ColourOfKey(key));
    }

    int fWidth = 0;
    int fHeight = 0;
    TPixelFormat fPixelFormat = pf24bit;
    TAlphaFormat fAlphaFormat = afIgnored;
    std::vector<TPaletteEntry> fPalette;
    // Colour value of every index; indexes beyond the colour table read black.
    std::array<int32_t, 256> fColourOfIndex{};
    // Zero-filled as the decoded image's planes are, and allocated the same
    // way: a picture overwrites every pixel, so first touches are the cost.
    // Or the plane of a decoded image whose rows already have this format.
    std::shared_ptr<uint8_t[]> fPixels;
    uint8_t* fFirstRow = nullptr;
    std::ptrdiff_t fStride = 0;
    std::vector<bool> fRepeatedRows;
};

} // namespace pix
