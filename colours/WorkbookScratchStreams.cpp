// The C library's custom streams stand in for a sheet's scratch files: the
// rows file from the start, and the sheet file from the moment the library
// begins to read the rows back, when it has just made that file.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE // fopencookie
#endif

#include "colours/WorkbookScratch.h"

#include "platform/SystemError.h"

#include <cstdio>
#include <memory>
#include <new>

namespace pix {

namespace {

// A sheet's rows are written and read back in blocks of this size: 1 MiB
// saves tens of thousands of system calls per million cells against the C
// library's few kilobytes, and the progress moves every few milliseconds.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// A stream of the project's over one of the library's scratch files, which
// it passes everything to and closes with itself.
class TWatchedStream {
public:
    // The rows file of sheet, or, without a sheet, a sheet file; nullptr
    // when there is no memory for the stream, and file stays as it was.
    static FILE* Open(FILE* file, TScratchWatch& watch, lxw_worksheet* sheet)
    {
        auto* stream = new (std::nothrow) TWatchedStream(file, watch, sheet);
        if (!stream || !stream->fBuffer) {
            delete stream;
            return nullptr;
        }
        cookie_io_functions_t functions{};
        functions.read = Read;
        functions.write = Write;
        functions.seek = Seek;
        functions.close = Close;
        stream->fSelf = fopencookie(stream, "w+", functions);
        if (!stream->fSelf) {
            delete stream;
            return nullptr;
        }
        // A buffer of its own: given none, the C library picks a few kilobytes.
        std::setvbuf(stream->fSelf, stream->fBuffer.get(), _IOFBF, kBlockBytes);
        return stream->fSelf;
    }

private:
    TWatchedStream(FILE* file, TScratchWatch& watch, lxw_worksheet* sheet)
        : fFile(file)
        , fWatch(watch)
        , fSheet(sheet)
    {
    }

    // Once the library reads its rows back, the sheet's file is the one it
    // has just made for the whole sheet, read back in turn after it.
    // Without memory for its stream the sheet file goes unwatched, which
    // costs the progress of its reading, not the workbook.
    void WatchSheetFile()
    {
        if (!fSheet || fSheet->file == fSelf)
            return;
        if (FILE* watched = Open(fSheet->file, fWatch, nullptr))
            fSheet->file = watched;
        fSheet = nullptr;
    }

    static ssize_t Read(void* cookie, char* buffer, std::size_t size)
    {
        auto& stream = *static_cast<TWatchedStream*>(cookie);
        stream.WatchSheetFile();
        if (!stream.fWatch.Reading(size))
            return -1;
        const std::size_t got = std::fread(buffer, 1, size, stream.fFile);
        if (got < size && std::ferror(stream.fFile)) {
            stream.fWatch.Failed(LastSystemError());
            return -1;
        }
        stream.fWatch.Read(got);
        return static_cast<ssize_t>(got);
    }

    static ssize_t Write(void* cookie, const char* buffer, std::size_t size)
    {
        auto& stream = *static_cast<TWatchedStream*>(cookie);
        const std::size_t put = std::fwrite(buffer, 1, size, stream.fFile);
        if (put < size) {
            stream.fWatch.Failed(LastSystemError());
            return 0;
        }
        return static_cast<ssize_t>(put);
    }

    // The offset type differs between C libraries.
    template <class TOffset>
    static int Seek(void* cookie, TOffset* offset, int whence)
    {
        auto& stream = *static_cast<TWatchedStream*>(cookie);
        stream.WatchSheetFile();
        if (std::fflush(stream.fFile) != 0 || fseeko(stream.fFile, static_cast<off_t>(*offset), whence) != 0)
            return -1;
        *offset = ftello(stream.fFile);
        return 0;
    }

    static int Close(void* cookie)
    {
        auto* stream = static_cast<TWatchedStream*>(cookie);
        const int result = std::fclose(stream->fFile);
        delete stream;
        return result;
    }

    FILE* const fFile;
    TScratchWatch& fWatch;
    lxw_worksheet* fSheet;
    FILE* fSelf = nullptr;
    // Outlives the stream: freed with this object, once the stream is closed.
    const std::unique_ptr<char[]> fBuffer{new (std::nothrow) char[kBlockBytes]};
};

} // namespace

TWatchedScratch::TWatchedScratch(TScratchWatch& watch)
    : fWatch(watch)
{
}

TWatchedScratch::~TWatchedScratch() = default;

void TWatchedScratch::Watch(lxw_worksheet* sheet)
{
    // The library writes the rows through the sheet's file until it starts
    // on the package.
    FILE* rows = TWatchedStream::Open(sheet->optimize_tmpfile, fWatch, sheet);
    if (!rows)
        throw std::bad_alloc();
    sheet->optimize_tmpfile = rows;
    sheet->file = rows;
}

} // namespace pix
