// LwoFileWriter: the field writers of an LWO2 file (big-endian IDs, U2, U4, F4, VX and raw
// bytes) at the current position of a file it does not own, with chunk and sub-chunk
// headers whose sizes are filled in when they are closed. Writes go through its own buffer,
// so a field is not a system call. Any short write, failed seek or index a VX cannot hold
// marks the writer failed; later writes then do nothing. Knows nothing of terrains.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace SG {

class LwoFileWriter {
public:
    static constexpr uint32_t kLargestShortVX = 65279;   // written in two bytes up to here
    static constexpr uint32_t kLargestVX = 0xFFFFFF;     // four bytes carry 24 bits of index

    // True when every index below each count fits a VX.
    static bool countsFit(uint64_t points, uint64_t polygons)
    {
        return points <= uint64_t(kLargestVX) + 1 && polygons <= uint64_t(kLargestVX) + 1;
    }

    explicit LwoFileWriter(std::FILE* file);
    LwoFileWriter(const LwoFileWriter&) = delete;
    LwoFileWriter& operator=(const LwoFileWriter&) = delete;

    void id(const char (&text)[5]); // four raw characters
    void u2(uint16_t value);
    void u4(uint32_t value);
    void f4(float value);
    void vx(uint32_t index); // fails for an index above kLargestVX
    void bytes(const void* data, size_t size);

    // Headers with a size placeholder (zero unless known); each returns the position after it.
    long chunk(const char (&text)[5], uint32_t size = 0);
    long subChunk(const char (&text)[5]);
    // Writes the size from `start` (what chunk or subChunk returned) to here into the
    // placeholder, back at the end, and pads an odd size with one zero byte.
    void closeChunk(long start);
    void closeSubChunk(long start);

    bool flush(); // the buffer to the file; false once anything failed
    bool failed() const { return failed_; }

private:
    long position() const { return filePosition_ + static_cast<long>(used_); }
    uint8_t* room(size_t bytes); // `bytes` (at most 4) appended to the buffer, to fill in
    void close(long start, int sizeBytes);

    std::FILE* file_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    long filePosition_ = 0; // where the buffer's first byte goes
    bool failed_ = false;
};

} // namespace SG
