// Loading from files and the byte sources under the reader.

#include "png/ByteSource.h"
#include "png/PngImage.h"
#include "tests/png/ReaderTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace pix {
namespace {

using namespace testing;

// Loads the named file and returns the text of the EFOpenError it raises, or "opened" when the
// load throws nothing; any other exception passes through to the test.
std::string OpenFailure(const std::string& name)
{
    try {
        TPngImage image;
        image.LoadFromFile(name);
    } catch (const EFOpenError& e) {
        return e.what();
    }
    return "opened";
}

TEST(FileSource, LoadsAFileWithAUtf8Name)
{
    const TTempFolder folder("pix-png");
    const std::filesystem::path& dir = folder.Path();
    const TSampleImage samples = TSampleImage::Random(7, 5, 8, 6, 2);
    // The name holds non-ASCII letters, so the load must hand it to the file system unchanged for
    // the file to be found.
    const std::string name = (dir / "картинка.png").string();
    const TBytes file = EncodePng(samples, true);
    WriteFile(name, file);
    TPngImage image;
    image.LoadFromFile(name);
    EXPECT_EQ(CompareWithSamples(image, samples), "");
}

TEST(FileSource, FilesThatCannotBeOpenedNameTheFileAndTheReason)
{
    const TTempFolder folder("pix-png");
    const std::filesystem::path& dir = folder.Path();
    const std::string missing = (dir / "missing.png").string();
    EXPECT_EQ(OpenFailure(missing), "Cannot open file \"" + missing + "\". No such file or directory");
    // Opening the folder itself must fail the same way, with the directory reason after the quoted
    // name.
    EXPECT_EQ(OpenFailure(dir.string()), "Cannot open file \"" + dir.string() + "\". Is a directory");
}

TEST(FileSource, ReadsAndSeeksLikeMemory)
{
    const TTempFolder folder("pix-png");
    const std::filesystem::path& dir = folder.Path();
    const TBytes bytes = {1, 2, 3, 4, 5};
    const std::string name = (dir / "bytes").string();
    WriteFile(name, bytes);
    TFileSource file(name);
    TMemorySource memory(bytes);
    // Both sources run the same steps through the base interface, so a difference between file and
    // memory fails the same expectation.
    for (TByteSource* source : {static_cast<TByteSource*>(&file), static_cast<TByteSource*>(&memory)}) {
        uint8_t buffer[8] = {};
        EXPECT_EQ(source->Size(), 5u);
        EXPECT_EQ(source->Read(buffer, 2), 2u);
        EXPECT_EQ(buffer[1], 2);
        // Two bytes were read, so the position is 2; seeking to 4 of 5 leaves one byte, and a read
        // of 8 returns just that byte, 5.
        source->Seek(4);
        EXPECT_EQ(source->Remaining(), 1u);
        EXPECT_EQ(source->Read(buffer, 8), 1u);
        EXPECT_EQ(buffer[0], 5);
        source->Seek(100); // beyond the end: nothing to read
        // The position keeps the requested 100 instead of being clamped to the size of 5.
        EXPECT_EQ(source->Position(), 100u);
        EXPECT_EQ(source->Remaining(), 0u);
        EXPECT_EQ(source->Read(buffer, 8), 0u);
        // Seeking back after passing the end must make bytes readable again: position 1 holds the
        // value 2.
        source->Seek(1);
        EXPECT_EQ(source->Read(buffer, 1), 1u);
        EXPECT_EQ(buffer[0], 2);
    }
}

// Reads of every size, across and beyond the blocks the file is read in,
// after seeks back and forth: the bytes a file in memory gives.
TEST(FileSource, MixedReadsAndSeeksGiveTheFilesBytes)
{
    const TTempFolder folder("pix-png");
    TBytes bytes(700000);
    // A fixed seed makes every run read and seek over the same bytes.
    std::mt19937 random(3);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    const std::string name = (folder.Path() / "bytes").string();
    WriteFile(name, bytes);
    TFileSource file(name);
    TMemorySource memory(bytes);
    TBytes fromFile(400000), fromMemory(400000);
    for (int step = 0; step < 300; ++step) {
        if (step % 7 == 0) {
            // Positions up to 800000 fall past the 700000-byte end about one time in eight, where
            // both sources must deliver zero bytes.
            const uint64_t position = random() % 800000;
            file.Seek(position);
            memory.Seek(position);
        }
        // Every eleventh step asks for up to 400000 bytes, the buffers' size; the others ask for
        // fewer than 9000.
        const size_t count = step % 11 == 0 ? random() % 400000 : random() % 9000;
        const size_t got = file.Read(fromFile.data(), count);
        ASSERT_EQ(got, memory.Read(fromMemory.data(), count)) << "step " << step;
        // Only the first got bytes are compared, since the rest of each buffer still holds earlier
        // reads.
        ASSERT_TRUE(std::equal(fromFile.begin(), fromFile.begin() + static_cast<std::ptrdiff_t>(got), fromMemory.begin()))
            << "step " << step;
        ASSERT_EQ(file.Position(), memory.Position());
    }
}

} // namespace
} // namespace pix
