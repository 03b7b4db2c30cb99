#include "png/ByteSource.h"
#include "png/Chunks.h"
#include "png/IdatStream.h"
#include "png/Inflater.h"
#include "png/PngErrors.h"
#include "png/PngImage.h"
#include "png/RowConverters.h"
#include "png/Unfilter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pix {

namespace {

// Bytes of one filtered row of pixels pixels, without its filter-type byte.
uint32_t RowBytesFor(uint8_t colorType, uint8_t bitDepth, uint32_t pixels)
{
    const uint64_t bits = uint64_t{pixels} * bitDepth;
    switch (colorType) {
    case ctRGB: return static_cast<uint32_t>(bits * 3 / 8);
    case ctGrayscaleAlpha: return static_cast<uint32_t>(bits * 2 / 8);
    case ctRGBAlpha: return static_cast<uint32_t>(bits * 4 / 8);
    default: return static_cast<uint32_t>((bits + 7) / 8);
    }
}

// Bytes per complete pixel, at least 1: how far back the filters look.
unsigned FilterOffsetFor(uint8_t colorType, uint8_t bitDepth)
{
    switch (colorType) {
    case ctGrayscale: return bitDepth == 16 ? 2 : 1;
    case ctRGB: return bitDepth * 3u / 8;
    case ctGrayscaleAlpha: return bitDepth * 2u / 8;
    case ctRGBAlpha: return bitDepth * 4u / 8;
    default: return 1;
    }
}

struct TAdam7Pass {
    uint32_t firstRow, firstColumn, rowStep, columnStep;
};

constexpr TAdam7Pass kAdam7Passes[7] = {
    {0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1},
};

// The bytes of all filtered rows of an image, filter-type bytes included;
// an Adam7 pass without columns has no rows.
uint64_t FilteredBytes(const TIHDRData& data, bool adam7)
{
    if (!adam7)
        return uint64_t{data.Height} * (RowBytesFor(data.ColorType, data.BitDepth, data.Width) + 1);
    uint64_t bytes = 0;
    for (const TAdam7Pass& pass : kAdam7Passes) {
        if (pass.firstColumn >= data.Width || pass.firstRow >= data.Height)
            continue;
        const uint32_t columns = (data.Width - pass.firstColumn + pass.columnStep - 1) / pass.columnStep;
        const uint32_t rowBytes = RowBytesFor(data.ColorType, data.BitDepth, columns);
        if (rowBytes != 0)
            bytes += uint64_t{(data.Height - pass.firstRow + pass.rowStep - 1) / pass.rowStep} * (rowBytes + 1);
    }
    return bytes;
}

// The filtered rows of the image, in order, as the IDAT stream inflates to
// them. Where a second thread pays, it inflates ahead into a ring while the
// decoding thread unfilters and converts the rows before, so that
// inflating and reconstructing rows run side by side rather than in turn.
// The helper alone touches the stream while it runs; what it meets (the end
// of the file, a failure) reaches the decoder where the sequential read
// would have met it: after every byte inflated before it.
class TRowFeed {
public:
    // imageBytes: the filtered rows of the whole image together, all that
    // is ever taken from the stream.
    TRowFeed(TIdatStream& stream, uint64_t imageBytes)
        : fStream(stream)
        , fImageBytes(imageBytes)
    {
        if (imageBytes < kHelperFrom || std::thread::hardware_concurrency() < 2)
            return;
        fRing.reset(new uint8_t[kRingBytes]);
        try {
            fHelper = std::thread([this] { Inflate(); });
        } catch (const std::system_error&) {
            // Without a second thread the rows are inflated as they are taken.
        }
    }
    ~TRowFeed()
    {
        if (!fHelper.joinable())
            return;
        {
            const std::lock_guard lock(fMutex);
            fStop = true;
        }
        fChanged.notify_all();
        fHelper.join();
    }
    TRowFeed(const TRowFeed&) = delete;
    TRowFeed& operator=(const TRowFeed&) = delete;

    // The next count bytes into row; fewer only when the file has ended.
    size_t Take(uint8_t* row, size_t count)
    {
        if (!fHelper.joinable())
            return fStream.Read(row, count);
        size_t taken = 0;
        std::unique_lock lock(fMutex);
        while (taken < count) {
            fChanged.wait(lock, [this] { return fProduced > fConsumed || fEnded; });
            const uint64_t available = fProduced - fConsumed;
            if (available == 0) {
                if (fFailure)
                    std::rethrow_exception(fFailure);
                break;
            }
            const size_t offset = static_cast<size_t>(fConsumed % kRingBytes);
            const size_t part = static_cast<size_t>(std::min<uint64_t>({count - taken, available, kRingBytes - offset}));
            lock.unlock();
            std::memcpy(row + taken, fRing.get() + offset, part);
            lock.lock();
            fConsumed += part;
            taken += part;
            fChanged.notify_all();
        }
        return taken;
    }

private:
    // Images of less than this are inflated before a thread would have
    // started. The ring keeps the helper a few milliseconds ahead and is
    // filled a block at a time; a row wider than it is taken in parts.
    static constexpr uint64_t kHelperFrom = uint64_t{1} << 20;
    static constexpr size_t kRingBytes = size_t{1} << 20;
    static constexpr size_t kBlockBytes = size_t{256} << 10;

    void Inflate()
    {
        try {
            std::unique_lock lock(fMutex);
            while (fProduced < fImageBytes) {
                fChanged.wait(lock, [this] { return fStop || fProduced - fConsumed + kBlockBytes <= kRingBytes; });
                if (fStop)
                    return;
                const size_t offset = static_cast<size_t>(fProduced % kRingBytes);
                const size_t wanted = static_cast<size_t>(std::min<uint64_t>({kBlockBytes, kRingBytes - offset, fImageBytes - fProduced}));
                lock.unlock();
                const size_t got = fStream.Read(fRing.get() + offset, wanted);
                lock.lock();
                fProduced += got;
                fChanged.notify_all();
                if (got < wanted)
                    break; // the file has ended
            }
            fEnded = true;
        } catch (...) {
            const std::lock_guard lock(fMutex);
            fFailure = std::current_exception();
            fEnded = true;
        }
        fChanged.notify_all();
    }

    TIdatStream& fStream;
    const uint64_t fImageBytes;
    std::unique_ptr<uint8_t[]> fRing;
    std::mutex fMutex;
    std::condition_variable fChanged;
    uint64_t fProduced = 0; // bytes inflated into the ring, all told
    uint64_t fConsumed = 0; // bytes taken out of it
    bool fEnded = false;    // the helper has stopped by itself
    bool fStop = false;
    std::exception_ptr fFailure;
    std::thread fHelper;
};

// The state of one decode: the row feed, the two row buffers (filter-type
// byte, then the row) and where rows go in the header's buffer.
class TImageDataDecoder {
public:
    TImageDataDecoder(TChunkIHDR& header, TRowFeed& stream, TRowConverter convert, const TGammaTable& gamma)
        : fHeader(header), fStream(stream), fConvert(convert), fGamma(gamma),
          fColorType(header.IHDRData.ColorType), fBitDepth(header.IHDRData.BitDepth),
          fWidth(header.IHDRData.Width), fHeight(header.IHDRData.Height),
          fOffset(FilterOffsetFor(fColorType, fBitDepth))
    {
        const size_t bufferBytes = size_t{RowBytesFor(fColorType, fBitDepth, fWidth)} + 1;
        fCurrent.assign(bufferBytes, 0);
        fPrevious.assign(bufferBytes, 0);
    }

    void DecodePlain()
    {
        const uint32_t rowBytes = RowBytesFor(fColorType, fBitDepth, fWidth);
        fHeader.RepeatedRows.assign(fHeight, false);
        for (uint32_t y = 0; y < fHeight; ++y) {
            if (!ReadRow(rowBytes))
                return; // the file has ended; the CRC check will say so
            if (y > 0 && RepeatsRowAbove(fCurrent[0], fCurrent.data() + 1, rowBytes)) {
                CopyRowAbove(y);
                fHeader.RepeatedRows[y] = true;
            } else {
                ConvertRow(rowBytes, fWidth, Target(y, 0, 1));
            }
        }
    }

    void DecodeAdam7()
    {
        fHeader.RepeatedRows.assign(fHeight, false);
        for (const TAdam7Pass& pass : kAdam7Passes) {
            if (pass.firstColumn >= fWidth)
                continue;
            const uint32_t columns = (fWidth - pass.firstColumn + pass.columnStep - 1) / pass.columnStep;
            const uint32_t rowBytes = RowBytesFor(fColorType, fBitDepth, columns);
            std::fill_n(fPrevious.begin(), size_t{rowBytes} + 1, 0);
            if (rowBytes == 0)
                continue;
            for (uint32_t y = pass.firstRow; y < fHeight; y += pass.rowStep) {
                if (!DecodeRow(rowBytes, columns, Target(y, pass.firstColumn, pass.columnStep)))
                    break;
            }
        }
    }

private:
    TRowTarget Target(uint32_t y, uint32_t firstColumn, uint32_t columnStep) const
    {
        const size_t bottomUpOffset = size_t{fHeight - 1 - y} * fHeader.BytesPerRow;
        TRowTarget target;
        target.data = fHeader.ImageData() + bottomUpOffset;
        if (uint8_t* alpha = fHeader.ImageAlpha())
            target.alpha = alpha + size_t{y} * fWidth;
        if (uint8_t* extra = fHeader.ExtraImageData())
            target.extra = extra + bottomUpOffset;
        target.firstColumn = firstColumn;
        target.columnStep = columnStep;
        return target;
    }

    // False when the file ended before a single byte of the row.
    bool DecodeRow(uint32_t rowBytes, uint32_t pixels, const TRowTarget& target)
    {
        if (!ReadRow(rowBytes))
            return false;
        ConvertRow(rowBytes, pixels, target);
        return true;
    }

    bool ReadRow(uint32_t rowBytes) { return fStream.Take(fCurrent.data(), size_t{rowBytes} + 1) != 0; }

    void ConvertRow(uint32_t rowBytes, uint32_t pixels, const TRowTarget& target)
    {
        Unfilter(fCurrent[0], fCurrent.data() + 1, fPrevious.data() + 1, rowBytes, fOffset);
        fConvert(fCurrent.data() + 1, rowBytes, pixels, target, fGamma);
        std::swap(fCurrent, fPrevious);
    }

    // A row that repeats the one above is that row again in every plane: a
    // copy instead of a conversion, and the previous row stays as it is.
    void CopyRowAbove(uint32_t y)
    {
        const TRowTarget row = Target(y, 0, 1);
        const TRowTarget above = Target(y - 1, 0, 1);
        std::memcpy(row.data, above.data, fHeader.BytesPerRow);
        if (row.alpha)
            std::memcpy(row.alpha, above.alpha, fWidth);
        if (row.extra)
            std::memcpy(row.extra, above.extra, fHeader.BytesPerRow);
    }

    TChunkIHDR& fHeader;
    TRowFeed& fStream;
    TRowConverter fConvert;
    const TGammaTable& fGamma;
    uint8_t fColorType;
    uint8_t fBitDepth;
    uint32_t fWidth;
    uint32_t fHeight;
    unsigned fOffset;
    std::vector<uint8_t> fCurrent;
    std::vector<uint8_t> fPrevious;
};

} // namespace

// Pipeline: install the grey table -> open the IDAT stream -> per row:
// inflate one filtered row (ahead, on a helper thread, for large images),
// unfilter it in place against the previous row,
// convert it straight into the header's planes (or, for a row that repeats
// the one above, copy that row and mark it so) -> check the last CRC.
//
// A sound stream is first decoded with the fast engine, which must take it
// to its end without a doubt; anything else (a failure of any kind, a
// stream longer or shorter than the image, a bad check value anywhere) is
// decoded again from the start by zlib, which raises what the file deserves.
// Rows the first attempt wrote are written again with the same bytes by
// any decode that succeeds.
void TChunkIDAT::LoadFromStream(TByteSource& stream, uint32_t size)
{
    TChunkIHDR& header = Header();
    const uint8_t colorType = header.IHDRData.ColorType;
    // Grey levels take the gamma of a gAMA chunk read before this point.
    if ((colorType == ctGrayscale || colorType == ctGrayscaleAlpha) && header.HasPalette)
        header.InstallGreyColorTable();

    const bool adam7 = fOwner.fInterlaceMethod == imAdam7;
    const TRowConverter convert = FindRowConverter(colorType, header.IHDRData.BitDepth, adam7, fOwner.GammaTable);
    const auto decode = [&](TIdatStream& idat) {
        if (!convert)
            RaiseError<EPNGInvalidBitDepth>();
        TRowFeed feed(idat, FilteredBytes(header.IHDRData, adam7));
        TImageDataDecoder decoder(header, feed, convert, fOwner.GammaTable);
        if (adam7)
            decoder.DecodeAdam7();
        else
            decoder.DecodePlain();
    };
    if (std::unique_ptr<TInflater> fast = fOwner.FastInflate() ? MakeFastInflater() : nullptr; fast && convert) {
        const uint64_t start = stream.Position();
        try {
            TIdatStream idat(stream, fName, size, std::move(fast));
            decode(idat);
            idat.ReadToStreamEnd();
            idat.FinishChunk();
            return;
        } catch (const TInflateDoubt&) {
        } catch (const std::exception&) {
        }
        stream.Seek(start);
    }
    TIdatStream idat(stream, fName, size, MakeZlibInflater());
    decode(idat);
    idat.FinishChunk();
}

} // namespace pix
