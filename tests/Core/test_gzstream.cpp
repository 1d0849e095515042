/*
 * Writes gzip files through Core::gzofstream into the test temp directory and reads them back
 * through Core::gzifstream, and asks Core::gzfilebuf directly about its open modes. A written file
 * is complete only once its writer is closed or destroyed, so writers sit in an inner block or are
 * closed by hand before a reader opens the same path. The tests use different file names, so none
 * depends on what another left behind.
 */
#include "Core/container/GzStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GzStreamTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const
    {
        return (fs::path(::testing::TempDir()) / ("gz_" + name)).string();
    }
    // The fixed seed gives the same text on each run, so a failure can be repeated. Six equally
    // likely letters carry about 2.6 bits each, so 100000 of them cannot shrink below roughly 32
    // KB.
    static std::string randomText(size_t n)
    {
        std::mt19937 rng(7);
        std::string s(n, ' ');
        for (char& c : s)
            c = static_cast<char>('a' + rng() % 6); // compressible but not trivial
        return s;
    }
};

TEST_F(GzStreamTest, RoundTripThroughEveryReadSize)
{
    const std::string text = randomText(100000);
    {
        Core::gzofstream out(path("rt.gz").c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        ASSERT_TRUE(out.is_open());
        // Mixes bulk writes with single characters: 1000 bytes, 1000 puts, then the other 98000.
        // The parts must land in the file in this order however each was buffered.
        out.write(text.data(), 1000);
        for (size_t i = 1000; i < 2000; ++i)
            out.put(text[i]);
        out.write(text.data() + 2000, static_cast<std::streamsize>(text.size() - 2000));
    } // the destructor finishes the gzip stream

    Core::gzifstream in(path("rt.gz").c_str(), std::ios::in | std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::string back(text.size(), '\0');
    // The offsets have to add up without a gap: 3 + 600 = 603, one character from get() makes 604,
    // and the last read takes the remaining 99396.
    in.read(&back[0], 3);                  // buffered
    in.read(&back[3], 600);                // past the buffer
    back[603] = static_cast<char>(in.get());
    in.read(&back[604], static_cast<std::streamsize>(text.size() - 604)); // bulk
    EXPECT_EQ(back, text);
    EXPECT_EQ(in.get(), EOF);
    EXPECT_FALSE(in.rdbuf()->corrupt());
}

// The bound on what is left must hold even for data that compresses as far as deflate goes.
TEST_F(GzStreamTest, MaxBytesLeftNeverFallsBelowWhatIsLeft)
{
    const std::string zeros(8u << 20, '\0');
    {
        Core::gzofstream out(path("zeros.gz").c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    // Guards the premise of the test: 8388608 / 500 is 16777 bytes, while deflate can reach about
    // 1000 to 1. With a weaker ratio even a careless bound would pass.
    ASSERT_LT(fs::file_size(path("zeros.gz")), zeros.size() / 500) << "not compressed as far as expected";

    Core::gzifstream in(path("zeros.gz").c_str(), std::ios::in | std::ios::binary);
    std::string sink(zeros.size(), 'x');
    size_t read = 0;
    // The first five steps add up to 7340544 bytes, leaving 1048064, so std::min cuts the last
    // step by 512 and the loop ends exactly at the end of the data. The zero step checks the bound
    // before anything is read.
    for (size_t step : {size_t(0), size_t(1), size_t(511), size_t(3) << 20, size_t(4) << 20, size_t(1) << 20}) {
        step = std::min(step, zeros.size() - read);
        in.read(&sink[read], static_cast<std::streamsize>(step));
        read += step;
        const std::optional<uint64_t> bound = in.rdbuf()->maxBytesLeft();
        ASSERT_TRUE(bound);
        EXPECT_GE(*bound, zeros.size() - read) << "after " << read << " bytes";
    }
    EXPECT_EQ(read, zeros.size());
    EXPECT_EQ(in.get(), EOF);

    Core::gzofstream writing(path("w.gz").c_str(), std::ios::binary);
    EXPECT_FALSE(writing.rdbuf()->maxBytesLeft()) << "no bound for a stream open for writing";
}

TEST_F(GzStreamTest, OpenModes)
{
    Core::gzfilebuf buf;
    EXPECT_EQ(buf.open(path("m.gz").c_str(), std::ios::in | std::ios::out), nullptr);
    EXPECT_EQ(buf.open(path("m.gz").c_str(), std::ios::in | std::ios::trunc), nullptr);
    // The two refused opens must leave the buffer closed, or this one would fail as already open.
    ASSERT_NE(buf.open(path("m.gz").c_str(), std::ios::out | std::ios::binary), nullptr);
    EXPECT_EQ(buf.open(path("m.gz").c_str(), std::ios::out), nullptr) << "already open";
    EXPECT_NE(buf.close(), nullptr);
    EXPECT_EQ(buf.close(), nullptr) << "closing twice";

    Core::gzifstream in;
    // The file exists by now, made by the successful open above, so the failure comes from the
    // mode and not from a missing file.
    in.open(path("m.gz").c_str(), std::ios::trunc);
    EXPECT_TRUE(in.fail());
}

TEST_F(GzStreamTest, PositionsAreUnsupported)
{
    Core::gzofstream out(path("p.gz").c_str(), std::ios::binary);
    out << "abc";
    EXPECT_EQ(out.tellp(), std::streampos(-1));
    // There is no inner block here, so the writer is closed by hand before the reader opens the
    // file.
    out.close();
    Core::gzifstream in(path("p.gz").c_str(), std::ios::binary);
    EXPECT_EQ(in.tellg(), std::streampos(-1));
}

TEST_F(GzStreamTest, UnbufferedAfterSetbufNull)
{
    {
        Core::gzofstream out(path("u.gz").c_str(), std::ios::binary);
        // Set before the first character is written, so the whole text passes without a buffer.
        out.rdbuf()->pubsetbuf(nullptr, 0);
        out << "unbuffered";
    }
    Core::gzifstream in(path("u.gz").c_str(), std::ios::binary);
    in.rdbuf()->pubsetbuf(nullptr, 0);
    std::string s;
    in >> s;
    EXPECT_EQ(s, "unbuffered");
}

TEST_F(GzStreamTest, AttachLeavesTheCallersDescriptorOpen)
{
    const int fd = ::open(path("fd.gz").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
        Core::gzofstream out(fd, std::ios::binary);
        ASSERT_TRUE(out.is_open());
        out << "attached";
    }
    // A write of zero bytes adds nothing after the gzip data but would return -1 if the descriptor
    // had been closed.
    EXPECT_EQ(::write(fd, "", 0), 0) << "descriptor still usable";
    ::close(fd);
    Core::gzifstream in(path("fd.gz").c_str(), std::ios::binary);
    std::string s;
    in >> s;
    EXPECT_EQ(s, "attached");
}

} // namespace
