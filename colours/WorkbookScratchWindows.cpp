// The library is linked in with its calls of fread made to this file's
// __wrap_fread (-Wl,--wrap=fread, set by the workbook library's target):
// while a save watches its scratch files, every read of its thread passes
// through the watch, and those are the library's reads of them.

#include "colours/WorkbookScratch.h"

#include "platform/SystemError.h"

#include <cstdio>

extern "C" std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count, FILE* file);
extern "C" std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, FILE* file);

namespace pix {

namespace {

// As on the other platforms: 1 MiB blocks of rows instead of the runtime's
// few kilobytes.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

thread_local TScratchWatch* tWatch = nullptr;

} // namespace

TWatchedScratch::TWatchedScratch(TScratchWatch& watch)
    : fWatch(watch)
{
    tWatch = &fWatch;
}

TWatchedScratch::~TWatchedScratch()
{
    tWatch = nullptr;
}

void TWatchedScratch::Watch(lxw_worksheet* sheet)
{
    std::setvbuf(sheet->optimize_tmpfile, nullptr, _IOFBF, kBlockBytes);
}

} // namespace pix

std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, FILE* file)
{
    pix::TScratchWatch* watch = pix::tWatch;
    if (!watch)
        return __real_fread(buffer, size, count, file);
    if (!watch->Reading(size * count))
        return 0;
    const std::size_t got = __real_fread(buffer, size, count, file);
    if (got < count && std::ferror(file))
        watch->Failed(pix::LastSystemError());
    watch->Read(got * size);
    return got;
}
