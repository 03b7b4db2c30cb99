#include "png/Inflater.h"

#include <zlib.h>

namespace pix {

// Builds without a faster engine stream every image through zlib.
std::unique_ptr<TInflater> MakeFastInflater()
{
    return nullptr;
}

uint32_t UpdateCrc32(uint32_t crc, const uint8_t* data, size_t size)
{
    // Chunk data is below 2^31 bytes (kMaxChunkLength), within zlib's uInt.
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

} // namespace pix
