#include "colours/CsvExport.h"

#include "colours/ColorTable.h"
#include "colours/CsvFormat.h"
#include "colours/DecimalText.h"
#include "colours/NumberedTable.h"
#include "colours/Numbering.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pix {

namespace {

// The legend is handed to its sink in blocks of this size.
constexpr std::size_t kBlockBytes = 1 << 20;
// The longest piece written between two drains: a legend line of a number,
// a colour and a pixel count of up to 19 digits; and the bytes a cell may
// store beyond its end.
constexpr std::size_t kLongestPiece = 48;

class TBlockWriter {
public:
    explicit TBlockWriter(TByteSink& sink)
        : fSink(sink)
        , fBuffer(kBlockBytes + kLongestPiece)
    {
    }

    void DrainIfFull()
    {
        if (fUsed > kBlockBytes)
            Drain();
    }
    void Number(int32_t number, char terminator)
    {
        char digits[16];
        char* end = digits + sizeof digits;
        *--end = terminator;
        const char* start = FormatDecimal(static_cast<uint32_t>(number), end);
        Append(start, static_cast<std::size_t>(digits + sizeof digits - start));
    }
    void Count(int64_t count)
    {
        const std::string digits = std::to_string(count);
        Append(digits.data(), digits.size());
    }
    void Append(const char* text, std::size_t size)
    {
        std::memcpy(fBuffer.data() + fUsed, text, size);
        fUsed += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    // Text of any length: what does not fit goes to the sink at once.
    void AppendLong(std::string_view text)
    {
        if (text.size() > kLongestPiece) {
            Drain();
            fSink.Write(text.data(), text.size());
        } else {
            Append(text);
        }
    }
    void Drain()
    {
        if (fUsed > 0)
            fSink.Write(fBuffer.data(), fUsed);
        fUsed = 0;
    }

private:
    TByteSink& fSink;
    std::vector<char> fBuffer;
    std::size_t fUsed = 0;
};

// The cells of the table's numbers. Up to kTabledNumbers colours each
// number's cell is formatted once, into a table that stays in the cache:
// its digits and cell end in the low bytes and their count in the highest,
// so that a cell is one load and one store. A run of cells is its first
// cell copied over and over.
class TCellWriter {
public:
    explicit TCellWriter(int32_t colourCount)
    {
        if (colourCount > kTabledNumbers)
            return;
        fTexts.resize(static_cast<std::size_t>(colourCount) + 1);
        for (int32_t number = 1; number <= colourCount; ++number) {
            char text[16];
            const auto size = static_cast<uint64_t>(AppendCell(text, static_cast<uint32_t>(number)) - text);
            uint64_t bytes = 0;
            std::memcpy(&bytes, text, static_cast<std::size_t>(size));
            fTexts[static_cast<std::size_t>(number)] = bytes | size << 56;
        }
    }

    // The cells of the numbers, or nullptr beyond kTabledNumbers colours:
    // read through a local copy of this pointer, which the bytes a pass
    // stores cannot change, unlike the vector behind it.
    const uint64_t* Texts() const { return fTexts.empty() ? nullptr : fTexts.data(); }

    // count cells of number at out; returns their end. Stores up to
    // kWidestCell bytes beyond it.
    static char* Cells(char* out, const uint64_t* texts, int32_t number, int count)
    {
        if (!texts) {
            char* end = AppendCell(out, static_cast<uint32_t>(number));
            return count == 1 ? end : Repeat(out, static_cast<std::size_t>(end - out), count);
        }
        const uint64_t text = texts[number];
        const auto size = static_cast<std::size_t>(text >> 56);
        if (count > kStoredCells) {
            std::memcpy(out, &text, 8);
            return Repeat(out, size, count);
        }
        for (int i = 0; i < count; ++i, out += size)
            std::memcpy(out, &text, 8);
        return out;
    }

private:
    // 512 KiB of cells: the numbers of up to six digits fit a cell into the
    // seven low bytes.
    static constexpr int32_t kTabledNumbers = 1 << 16;
    // Runs up to this long are stored cell by cell; longer ones double the
    // cells written so far until the run is whole.
    static constexpr int kStoredCells = 8;

    static char* Repeat(char* cell, std::size_t size, int count)
    {
        char* const end = cell + size * static_cast<std::size_t>(count);
        for (char* done = cell + size; done < end;) {
            const auto copied = std::min(done - cell, end - done);
            std::memcpy(done, cell, static_cast<std::size_t>(copied));
            done += copied;
        }
        return end;
    }

    std::vector<uint64_t> fTexts;
};

// The second pass: bands of whole rows are formatted into a ring of buffers
// and written in order by the caller's thread, which also reports progress.
// When the table's numbers can be read by several threads at once, a helper
// formats bands too; it only reads the bitmap and the table.
class TCsvWriter {
public:
    TCsvWriter(const TNumberedTable& table, TByteSink& sink, const TExportProgress& progress)
        : fTable(table)
        , fCells(table.ColourCount())
        , fSink(sink)
        , fProgress(progress)
        , fRowsPerBand(std::max(1, kBandPixels / std::max(table.Width(), 1)))
        , fBands((table.Height() + fRowsPerBand - 1) / fRowsPerBand)
    {
        const std::size_t bandText = static_cast<std::size_t>(fRowsPerBand) * (static_cast<std::size_t>(table.Width()) * kWidestCell + kRowEnd.size());
        for (TSlot& slot : fSlots)
            slot.text.reset(new char[bandText + kLongestPiece]);
    }
    ~TCsvWriter() { StopHelper(); }
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;

    bool Run()
    {
        if (fTable.SharedReading() && HelperPays(fTable.Bitmap())) {
            try {
                fHelper = std::thread([this] { HelpFormat(); });
            } catch (const std::system_error&) {
                // Without a second thread this one formats every band.
            }
        }
        const int64_t total = int64_t{fTable.Width()} * fTable.Height();
        std::unique_lock lock(fMutex);
        while (fWritten < fBands) {
            TSlot& next = fSlots[static_cast<std::size_t>(fWritten) % kSlots];
            if (next.ready) {
                lock.unlock();
                fSink.Write(next.text.get(), next.used);
                const int64_t done = std::min<int64_t>(int64_t{fWritten + 1} * fRowsPerBand, fTable.Height()) * fTable.Width();
                const bool goOn = !fProgress || fProgress(done, total);
                lock.lock();
                next.ready = false;
                ++fWritten;
                fChanged.notify_all();
                if (!goOn)
                    return false;
            } else if (CanClaim()) {
                FormatClaimed(lock);
            } else {
                fChanged.wait(lock);
            }
        }
        return true;
    }

private:
    // About 2 MiB of text per band.
    static constexpr int kBandPixels = 1 << 18;
    // A row of colour values is numbered a segment at a time and then
    // written: the numbers' reads from the colour table, which miss the
    // cache on pictures of many colours, do not wait on the cells before
    // them, whose lengths say where the next cell goes, so many are under
    // way at once. An index's number comes from a table of 256.
    static constexpr int kSegmentPixels = 256;
    struct TRun {
        int32_t number;
        int length;
    };
    static constexpr std::size_t kSlots = 4;

    struct TSlot {
        std::unique_ptr<char[]> text; // written before it is read: no need to clear it
        std::size_t used = 0;
        bool ready = false;
    };

    bool CanClaim() const { return fClaimed < fBands && fClaimed < fWritten + static_cast<int>(kSlots); }

    // Called and returns with the lock held; formats without it.
    void FormatClaimed(std::unique_lock<std::mutex>& lock)
    {
        const int band = fClaimed++;
        TSlot& slot = fSlots[static_cast<std::size_t>(band) % kSlots];
        lock.unlock();
        slot.used = static_cast<std::size_t>(FormatBand(band, slot.text.get()) - slot.text.get());
        lock.lock();
        slot.ready = true;
        fChanged.notify_all();
    }

    // A row that repeats the one above has that row's text, which a band
    // holds unless the row is its first.
    char* FormatBand(int band, char* out) const
    {
        const int firstRow = band * fRowsPerBand;
        const int endRow = std::min(firstRow + fRowsPerBand, fTable.Height());
        const char* line = out;
        for (int y = firstRow; y < endRow; ++y) {
            const std::size_t lineSize = static_cast<std::size_t>(out - line);
            line = out;
            if (y > firstRow && fTable.Bitmap().RepeatsRowAbove(y)) {
                std::memcpy(out, line - lineSize, lineSize);
                out += lineSize;
                continue;
            }
            const uint64_t* const texts = fCells.Texts();
            if (fTable.Bitmap().Indexed()) {
                fTable.ForEachNumberRun(0, y, fTable.Width(), [&out, texts](int, int length, int32_t number) {
                    out = TCellWriter::Cells(out, texts, number, length);
                });
            } else {
                for (int x = 0; x < fTable.Width(); x += kSegmentPixels) {
                    TRun runs[kSegmentPixels];
                    int count = 0;
                    fTable.ForEachNumberRun(x, y, std::min(kSegmentPixels, fTable.Width() - x),
                                            [&](int, int length, int32_t number) { runs[count++] = {number, length}; });
                    for (int i = 0; i < count; ++i)
                        out = TCellWriter::Cells(out, texts, runs[i].number, runs[i].length);
                }
            }
            out = std::copy(kRowEnd.begin(), kRowEnd.end(), out);
        }
        return out;
    }

    void HelpFormat()
    {
        std::unique_lock lock(fMutex);
        for (;;) {
            fChanged.wait(lock, [this] { return fStop || CanClaim(); });
            if (fStop)
                return;
            FormatClaimed(lock);
        }
    }

    void StopHelper()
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

    const TNumberedTable& fTable;
    const TCellWriter fCells;
    TByteSink& fSink;
    const TExportProgress& fProgress;
    const int fRowsPerBand;
    const int fBands;
    TSlot fSlots[kSlots];
    std::mutex fMutex;
    std::condition_variable fChanged;
    int fClaimed = 0;
    int fWritten = 0;
    bool fStop = false;
    std::thread fHelper;
};

} // namespace

bool WriteCsv(const TBitmap& bitmap, TColorTable& table, TByteSink& sink, const TExportProgress& progress)
{
    return TCsvWriter(TNumberedTable(bitmap, table), sink, progress).Run();
}

bool TCsvTableWriter::Write(const TNumberedTable& table, TReplacementFile& file, const TExportProgress& progress) const
{
    return WriteTo(table, file, progress);
}

bool TCsvTableWriter::WriteTo(const TNumberedTable& table, TByteSink& sink, const TExportProgress& progress) const
{
    return TCsvWriter(table, sink, progress).Run();
}

namespace {

// A key's name field: quoted when it holds the separator or a quote, or
// starts or ends with a space, which a reader would trim.
std::string NameField(const std::string& name)
{
    if (name.find_first_of(";\"") == std::string::npos && name.front() != ' ' && name.back() != ' ')
        return name;
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

void WriteLegend(const TNumberedTable& table, TByteSink& sink)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::vector<int64_t>& pixels = table.PixelCounts();
    TBlockWriter writer(sink);
    for (int32_t number = 1; number <= table.ColourCount(); ++number) {
        const auto value = static_cast<uint32_t>(table.ColourOf(number));
        const uint8_t channels[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                     static_cast<uint8_t>(value >> 16)};
        char text[8] = {'#'};
        for (int c = 0; c < 3; ++c) {
            text[1 + 2 * c] = kHex[channels[c] >> 4];
            text[2 + 2 * c] = kHex[channels[c] & 15];
        }
        writer.Number(number, kCellEnd);
        writer.Append(text, 7);
        writer.Append(&kCellEnd, 1);
        writer.Count(pixels[static_cast<std::size_t>(number) - 1]);
        if (const std::string& name = table.NameOf(number); !name.empty()) {
            writer.Append(&kCellEnd, 1);
            writer.AppendLong(NameField(name));
        }
        writer.Append(kRowEnd);
        writer.DrainIfFull();
    }
    writer.Drain();
}

} // namespace pix
