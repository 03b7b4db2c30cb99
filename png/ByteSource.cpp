/*
 * Reads bytes either from memory or from a file through one cached block. TFileSource first serves
 * whatever part of the request lies in the cached block. It then reads a large remainder straight
 * into the caller's buffer, or refills the block at the current position. ReadFile seeks only when
 * the file's own position differs from the logical one.
 */
#include "png/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace pix {

size_t TMemorySource::Read(void* buffer, size_t count)
{
    if (fPosition >= fBytes.size())
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, fBytes.size() - fPosition));
    std::memcpy(buffer, fBytes.data() + fPosition, n);
    fPosition += n;
    return n;
}

size_t TFileSource::Read(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    if (fPosition >= fBlockStart && fPosition < fBlockStart + fBlockSize) {
        const auto offset = static_cast<size_t>(fPosition - fBlockStart);
        done = std::min(count, fBlockSize - offset);
        std::memcpy(out, fBlock.get() + offset, done);
        fPosition += done;
    }
    if (done == count || fPosition >= Size())
        return done;
    // What a block would not hold goes straight to the caller.
    if (count - done >= kBlockBytes) {
        const size_t got = ReadFile(out + done, count - done);
        fPosition += got;
        return done + got;
    }
    fBlockStart = fPosition;
    fBlockSize = ReadFile(fBlock.get(), kBlockBytes);
    const size_t more = std::min(count - done, fBlockSize);
    std::memcpy(out + done, fBlock.get(), more);
    fPosition += more;
    return done + more;
}

size_t TFileSource::ReadFile(uint8_t* buffer, size_t count)
{
    if (fFilePosition != fPosition) {
        // The seek target is clamped to Size(). A failed seek reads nothing, which the callers
        // pass on as a short read.
        if (!fFile.Seek(std::min(fPosition, Size())))
            return 0;
        fFilePosition = fPosition;
    }
    const size_t got = fFile.Read(buffer, count);
    fFilePosition += got;
    return got;
}

} // namespace pix
