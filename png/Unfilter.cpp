#include "png/Unfilter.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pix {

namespace {

enum : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

// Ties go to left, then up, then upper-left.
inline uint8_t PaethPredictor(int left, int up, int upperLeft)
{
    const int toLeft = std::abs(up - upperLeft);
    const int toUp = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + up - 2 * upperLeft);
    if (toLeft <= toUp && toLeft <= toUpperLeft)
        return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toUp <= toUpperLeft ? up : upperLeft);
}

// Calls channel(0), ..., channel(Bpp - 1) with constant arguments: written
// out by the compiler, so per-channel state becomes plain registers.
template <unsigned Bpp, class F>
inline void ForEachChannel(F&& channel)
{
    [&]<unsigned... C>(std::integer_sequence<unsigned, C...>) { (channel(C), ...); }(std::make_integer_sequence<unsigned, Bpp>{});
}

#if defined(__SSE2__)
// Sub, Average and Paeth depend on the pixel to the left, so a row is
// reconstructed a pixel at a time; with SSE2 every byte of a pixel is worked
// on at once, in a lane of its own: 8-bit lanes for Sub and Average, 16-bit
// ones for Paeth's signed distances.
template <unsigned Bytes>
__m128i LoadPixel(const uint8_t* pixel)
{
    uint64_t bytes = 0;
    std::memcpy(&bytes, pixel, Bytes);
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bytes));
}

template <unsigned Bytes>
void StorePixel(uint8_t* pixel, __m128i value)
{
    uint64_t bytes;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&bytes), value);
    std::memcpy(pixel, &bytes, Bytes);
}

inline __m128i Distance16(__m128i x, __m128i y)
{
    const __m128i difference = _mm_sub_epi16(x, y);
    return _mm_max_epi16(difference, _mm_sub_epi16(_mm_setzero_si128(), difference));
}

// Calls step(i, bytes) for the pixels at i = 0, Bpp, ..., bytes being how
// many to load: a pixel of three bytes is loaded as four, in one piece,
// while another follows it. The fourth lane is the next pixel's and is not
// stored: lanes never mix, and storing it would make the next load wait
// for a store it only partly overlaps.
template <unsigned Bpp, class Step>
void ForEachPixel(size_t rowBytes, Step step)
{
    constexpr unsigned kLoaded = Bpp == 3 ? 4 : Bpp;
    size_t i = 0;
    for (; i + kLoaded <= rowBytes; i += Bpp)
        step(i, std::integral_constant<unsigned, kLoaded>{});
    for (; i + Bpp <= rowBytes; i += Bpp)
        step(i, std::integral_constant<unsigned, Bpp>{});
}

// Left and upper-left start as zeros: the first pixel's rules follow.
template <unsigned Bpp>
void UnfilterPixels(uint8_t filterType, uint8_t* row, const uint8_t* previous, size_t rowBytes)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    switch (filterType) {
    case kFilterSub:
        ForEachPixel<Bpp>(rowBytes, [&](size_t i, auto bytes) {
            left = _mm_add_epi8(LoadPixel<bytes>(row + i), left);
            StorePixel<Bpp>(row + i, left);
        });
        break;
    case kFilterAverage: {
        // The mean rounded down: the byte average rounds up where the sum is odd.
        const __m128i ones = _mm_set1_epi8(1);
        ForEachPixel<Bpp>(rowBytes, [&](size_t i, auto bytes) {
            const __m128i up = LoadPixel<bytes>(previous + i);
            const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), ones));
            left = _mm_add_epi8(LoadPixel<bytes>(row + i), mean);
            StorePixel<Bpp>(row + i, left);
        });
        break;
    }
    case kFilterPaeth: {
        const __m128i low = _mm_set1_epi16(0xFF);
        __m128i upperLeft = zero;
        ForEachPixel<Bpp>(rowBytes, [&](size_t i, auto bytes) {
            const __m128i up = _mm_unpacklo_epi8(LoadPixel<bytes>(previous + i), zero);
            const __m128i toLeft = Distance16(up, upperLeft);
            const __m128i toUp = Distance16(left, upperLeft);
            const __m128i toUpperLeft = Distance16(_mm_add_epi16(left, up), _mm_add_epi16(upperLeft, upperLeft));
            // Ties go to left, then up, then upper-left.
            const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(toLeft, toUp), _mm_cmpgt_epi16(toLeft, toUpperLeft));
            const __m128i notUp = _mm_cmpgt_epi16(toUp, toUpperLeft);
            const __m128i upOrUpperLeft = _mm_or_si128(_mm_andnot_si128(notUp, up), _mm_and_si128(notUp, upperLeft));
            const __m128i predictor = _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, upOrUpperLeft));
            const __m128i filtered = _mm_unpacklo_epi8(LoadPixel<bytes>(row + i), zero);
            left = _mm_and_si128(_mm_add_epi16(filtered, predictor), low);
            StorePixel<Bpp>(row + i, _mm_packus_epi16(left, zero));
            upperLeft = up;
        });
        break;
    }
    default:
        break;
    }
}
#endif

// Bpp is a constant in each instance, so that the loops over the bytes of
// one pixel unroll and the left and upper-left bytes of each channel stay in
// registers instead of being read back from the row just written. Rows of
// every format with a converter are whole pixels of Bpp bytes.
template <unsigned Bpp>
void UnfilterRow(uint8_t filterType, uint8_t* row, const uint8_t* previous, size_t rowBytes)
{
    if (rowBytes < Bpp)
        return;
#if defined(__SSE2__)
    if (Bpp >= 3 && filterType != kFilterUp) {
        UnfilterPixels<Bpp>(filterType, row, previous, rowBytes);
        return;
    }
#endif
    uint8_t left[Bpp];
    switch (filterType) {
    case kFilterSub:
        for (unsigned c = 0; c < Bpp; ++c)
            left[c] = row[c];
        for (size_t i = Bpp; i + Bpp <= rowBytes; i += Bpp)
            ForEachChannel<Bpp>([&](unsigned c) { left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + left[c]); });
        break;
    case kFilterUp:
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        break;
    case kFilterAverage:
        for (unsigned c = 0; c < Bpp; ++c)
            left[c] = row[c] = static_cast<uint8_t>(row[c] + (previous[c] >> 1));
        // The sum is formed in int: (left + up) / 2 without overflow.
        for (size_t i = Bpp; i + Bpp <= rowBytes; i += Bpp)
            ForEachChannel<Bpp>([&](unsigned c) {
                left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + ((left[c] + previous[i + c]) >> 1));
            });
        break;
    case kFilterPaeth: {
        // With left and upper-left 0 the predictor is always up.
        uint8_t upperLeft[Bpp];
        for (unsigned c = 0; c < Bpp; ++c) {
            left[c] = row[c] = static_cast<uint8_t>(row[c] + previous[c]);
            upperLeft[c] = previous[c];
        }
        for (size_t i = Bpp; i + Bpp <= rowBytes; i += Bpp)
            ForEachChannel<Bpp>([&](unsigned c) {
                const uint8_t up = previous[i + c];
                left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + PaethPredictor(left[c], up, upperLeft[c]));
                upperLeft[c] = up;
            });
        break;
    }
    default: // None, and unknown types taken as they stand
        break;
    }
}

} // namespace

bool RepeatsRowAbove(uint8_t filterType, const uint8_t* row, size_t rowBytes)
{
    if (filterType != kFilterUp)
        return false;
    // Words of 64 bytes or'ed together, so the loop vectorises; a row that
    // is not zero mostly shows it in its first word.
    constexpr size_t kWord = 64;
    size_t i = 0;
    for (; i + kWord <= rowBytes; i += kWord) {
        uint64_t bits = 0;
        for (size_t k = 0; k < kWord; k += 8) {
            uint64_t part;
            std::memcpy(&part, row + i + k, 8);
            bits |= part;
        }
        if (bits != 0)
            return false;
    }
    for (; i < rowBytes; ++i)
        if (row[i] != 0)
            return false;
    return true;
}

void Unfilter(uint8_t filterType, uint8_t* row, const uint8_t* previous, size_t rowBytes, unsigned bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1: UnfilterRow<1>(filterType, row, previous, rowBytes); break;
    case 2: UnfilterRow<2>(filterType, row, previous, rowBytes); break;
    case 3: UnfilterRow<3>(filterType, row, previous, rowBytes); break;
    case 4: UnfilterRow<4>(filterType, row, previous, rowBytes); break;
    case 6: UnfilterRow<6>(filterType, row, previous, rowBytes); break;
    case 8: UnfilterRow<8>(filterType, row, previous, rowBytes); break;
    default: break;
    }
}

} // namespace pix
