#pragma once

#include "platform/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace pix {

// A seekable source of bytes of known size. Positions past the end are
// allowed; reading there delivers nothing.
class TByteSource {
public:
    virtual ~TByteSource() = default;

    // Up to count bytes; fewer only at the end of the source.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;

    uint64_t Remaining() const { return Position() < Size() ? Size() - Position() : 0; }
};

// Reads a span that the caller keeps alive.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::span<const uint8_t> bytes) : fBytes(bytes) {}

    size_t Read(void* buffer, size_t count) override;
    void Seek(uint64_t position) override { fPosition = position; }
    uint64_t Position() const override { return fPosition; }
    uint64_t Size() const override { return fBytes.size(); }

private:
    std::span<const uint8_t> fBytes;
    uint64_t fPosition = 0;
};

// A file opened read-only, denying writes to others where the platform can.
// The reader takes each chunk's length, type and CRC a few bytes at a time,
// and image data in the chunks' own sizes, often a few kilobytes: they are
// served from a block read ahead, not by a call to the system each.
class TFileSource final : public TByteSource {
public:
    // fileName is UTF-8; raises EFOpenError when the file cannot be opened.
    explicit TFileSource(const std::string& fileName) : fFile(fileName) {}

    size_t Read(void* buffer, size_t count) override;
    // Takes effect at the next read, which finds nothing when the file
    // cannot be moved there.
    void Seek(uint64_t position) override { fPosition = position; }
    uint64_t Position() const override { return fPosition; }
    uint64_t Size() const override { return fFile.Size(); }

private:
    static constexpr size_t kBlockBytes = size_t{256} << 10;

    // Up to count bytes of the file from fPosition on, read by the system.
    size_t ReadFile(uint8_t* buffer, size_t count);

    TInputFile fFile;
    uint64_t fPosition = 0;     // of the next byte delivered
    uint64_t fFilePosition = 0; // where the file stands
    std::unique_ptr<uint8_t[]> fBlock{new uint8_t[kBlockBytes]};
    uint64_t fBlockStart = 0; // the file's bytes from here on are in the block,
    size_t fBlockSize = 0;    // this many of them
};

} // namespace pix
