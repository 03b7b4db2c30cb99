#include "png/Inflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace pix {

namespace {

// ISA-L's inflate, two to six times faster than zlib on image data. zlib's
// own checks of the stream header are made here too, before the first byte
// is inflated, so that a header zlib refuses never decodes.
class TIsalInflater final : public TInflater {
public:
    TIsalInflater()
    {
        isal_inflate_init(&fState);
        fState.crc_flag = ISAL_ZLIB;
    }

    bool Inflate(const uint8_t*& in, size_t& inSize, uint8_t*& out, size_t& outSize) override
    {
        if (!fHeaderChecked) {
            // A header split across chunks is rare enough to leave to zlib.
            if (inSize < 2)
                throw TInflateDoubt();
            const unsigned method = in[0] & 15;
            const unsigned window = in[0] >> 4;
            const bool presetDictionary = (in[1] & 32) != 0;
            if (method != 8 || window > 7 || presetDictionary || (in[0] * 256u + in[1]) % 31 != 0)
                throw TInflateDoubt();
            fHeaderChecked = true;
        }
        fState.next_in = const_cast<uint8_t*>(in);
        fState.avail_in = static_cast<uint32_t>(inSize);
        uint8_t* const start = out;
        const uint8_t* const first = in;
        fState.next_out = out;
        fState.avail_out = static_cast<uint32_t>(outSize);
        const int result = isal_inflate(&fState);
        in = fState.next_in;
        inSize = fState.avail_in;
        out = fState.next_out;
        outSize = fState.avail_out;
        if (result < 0)
            throw TInflateDoubt();
        const bool finished = fState.block_state == ISAL_BLOCK_FINISH;
        const bool progressed = fState.next_out != start || in != first;
        fPending = !finished && (outSize == 0 || (inSize == 0 && progressed));
        return finished;
    }
    // ISA-L keeps input and output of its own: with its output full, or its
    // input taken into its own buffer, a call without new input may still
    // give more. A call without input that gives nothing ends that.
    bool Pending() const override { return fPending; }

private:
    inflate_state fState{};
    bool fHeaderChecked = false;
    bool fPending = false;
};

} // namespace

std::unique_ptr<TInflater> MakeFastInflater()
{
    return std::make_unique<TIsalInflater>();
}

uint32_t UpdateCrc32(uint32_t crc, const uint8_t* data, size_t size)
{
    return crc32_gzip_refl(crc, data, size);
}

} // namespace pix
