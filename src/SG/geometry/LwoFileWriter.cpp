/*
 * Encodes values high byte first into a buffer and patches chunk sizes once their contents are
 * known. Field writers get their space from room, which flushes when the buffer is full. The
 * logical position is the file offset of the buffer's start plus the bytes waiting in it, so chunk
 * starts can be noted without flushing. Nested chunks must be closed innermost first.
 */
#include "SG/geometry/LwoFileWriter.h"

#include <cstring>

namespace SG {

namespace {

constexpr size_t kBufferBytes = size_t(1) << 16;

} // namespace

LwoFileWriter::LwoFileWriter(std::FILE* file) : file_(file), buffer_(kBufferBytes)
{
    const long at = file ? std::ftell(file) : -1;
    failed_ = at < 0;
    filePosition_ = at < 0 ? 0 : at;
}

bool LwoFileWriter::flush()
{
    if (!failed_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_)
        failed_ = true;
    // The count advances and the buffer empties even after a failure, so room can still hand out
    // valid space while nothing more reaches the file.
    filePosition_ += static_cast<long>(used_);
    used_ = 0;
    return !failed_;
}

uint8_t* LwoFileWriter::room(size_t bytes)
{
    if (used_ + bytes > buffer_.size())
        flush();
    uint8_t* at = buffer_.data() + used_;
    used_ += bytes;
    return at;
}

void LwoFileWriter::bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        *room(1) = p[i];
}

void LwoFileWriter::id(const char (&text)[5])
{
    bytes(text, 4);
}

void LwoFileWriter::u2(uint16_t value)
{
    uint8_t* at = room(2);
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void LwoFileWriter::u4(uint32_t value)
{
    uint8_t* at = room(4);
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void LwoFileWriter::f4(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Going through the integer bits gives the float the same byte order: 1.0 is written as 3F 80
    // 00 00.
    u4(bits);
}

void LwoFileWriter::vx(uint32_t index)
{
    if (index > kLargestVX) {
        failed_ = true;
        return;
    }
    // A first byte of FF marks the long form, so short indices stop at FE FF: 65279 is written as
    // FE FF, 65280 as FF 00 FF 00.
    if (index <= kLargestShortVX)
        u2(static_cast<uint16_t>(index));
    else
        u4(0xFF000000u | index);
}

long LwoFileWriter::chunk(const char (&text)[5], uint32_t size)
{
    id(text);
    u4(size);
    return position();
}

long LwoFileWriter::subChunk(const char (&text)[5])
{
    id(text);
    u2(0);
    return position();
}

void LwoFileWriter::closeChunk(long start)
{
    close(start, 4);
}

void LwoFileWriter::closeSubChunk(long start)
{
    close(start, 2);
}

void LwoFileWriter::close(long start, int sizeBytes)
{
    const long end = position();
    const unsigned long size = static_cast<unsigned long>(end - start);
    // Buffered bytes must reach the file before the seek, or they would land on top of the size
    // field.
    if (!flush())
        return;
    if (std::fseek(file_, start - sizeBytes, SEEK_SET) != 0) {
        failed_ = true;
        return;
    }
    filePosition_ = start - sizeBytes;
    if (sizeBytes == 4)
        u4(static_cast<uint32_t>(size));
    else
        u2(static_cast<uint16_t>(size));
    if (!flush())
        return;
    if (std::fseek(file_, end, SEEK_SET) != 0) {
        failed_ = true;
        return;
    }
    filePosition_ = end;
    // The padding comes after the size was taken, so a 5-byte body records 5 but occupies 6. An
    // enclosing chunk, closed later, does count the extra byte.
    if (size % 2 != 0)
        *room(1) = 0;
}

} // namespace SG
