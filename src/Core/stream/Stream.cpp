/*
 * Encodes and decodes primitive fields with shifts, so the byte order on the stream does not
 * depend on the host. Signed, float and flag forms go through the unsigned or byte ones and share
 * their result of zero on a short read. maxBytesLeft supplies the bound that readBytes and
 * checkCount test a size or count against before memory is spent on it.
 */
#include "Core/stream/Stream.h"

#include "Core/container/GzStream.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace Core {

std::string readString(std::istream& in)
{
    std::string s;
    // getline sets eof only when it runs out before finding the zero, so a string whose zero is
    // the stream's last byte still succeeds. Unterminated text is returned as far as it was read,
    // so callers have to test the stream.
    std::getline(in, s, '\0');
    if (in.eof())
        in.setstate(std::ios::failbit); // the terminating zero was missing
    return s;
}

void writeString(std::ostream& out, const std::string& s)
{
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    out.put('\0');
}

namespace {

template <size_t N>
bool readRaw(std::istream& in, uint8_t (&b)[N])
{
    in.read(reinterpret_cast<char*>(b), N);
    return static_cast<size_t>(in.gcount()) == N;
}

} // namespace

uint32_t readU32(std::istream& in)
{
    uint8_t b[4];
    if (!readRaw(in, b))
        return 0;
    // Bytes 01 02 00 00 give 1 + 2 * 256 = 513. Widening before the shift keeps a high top byte
    // out of the sign bit of an int.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int32_t readI32(std::istream& in)
{
    return static_cast<int32_t>(readU32(in));
}

float readFloat(std::istream& in)
{
    const uint32_t bits = readU32(in);
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint8_t readByte(std::istream& in)
{
    uint8_t b[1];
    return readRaw(in, b) ? b[0] : 0;
}

bool readBool(std::istream& in)
{
    return readByte(in) != 0;
}

void writeU32(std::ostream& out, uint32_t v)
{
    const char b[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
    out.write(b, 4);
}

void writeI32(std::ostream& out, int32_t v)
{
    writeU32(out, static_cast<uint32_t>(v));
}

void writeFloat(std::ostream& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeU32(out, bits);
}

void writeByte(std::ostream& out, uint8_t v)
{
    out.put(static_cast<char>(v));
}

void writeBool(std::ostream& out, bool v)
{
    writeByte(out, v ? 1 : 0);
}

std::optional<uint64_t> maxBytesLeft(std::istream& in)
{
    // A failed stream counts as having nothing left, so any nonzero size is refused.
    if (!in)
        return 0;
    std::streambuf* buf = in.rdbuf();
    if (auto* gz = dynamic_cast<gzfilebuf*>(buf))
        return gz->maxBytesLeft();
    const auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1))
        return std::nullopt;
    const auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    // Finding the end moved the read position, so it is put back before either result is returned.
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here)
        return std::nullopt;
    return static_cast<uint64_t>(end - here);
}

std::unique_ptr<uint8_t[]> readBytes(std::istream& in, uint32_t size, const std::string& what,
                                     const char* cutShort)
{
    // Marks the stream failed as well, so a caller that catches the exception still sees the
    // failure there.
    auto failure = [&](const std::string& found) {
        in.setstate(std::ios::failbit);
        return std::runtime_error(what + ": expected " + std::to_string(size) + " bytes, " + found + " (" +
                                  cutShort + ")");
    };
    const std::optional<uint64_t> left = maxBytesLeft(in);
    if (left && *left < size)
        throw failure("at most " + std::to_string(*left) + " left");

    // Without a known length, grow in steps so a hostile size costs no more than the data.
    constexpr uint32_t firstChunk = 16u << 20;
    uint32_t capacity = left ? size : std::min(size, firstChunk);
    std::unique_ptr<uint8_t[]> data(new uint8_t[capacity]);
    uint32_t filled = 0;
    while (filled < size) {
        if (filled == capacity) {
            // Comparing with half the size avoids overflow in the doubling. For 40 MiB the buffer
            // goes from 16 to 32, then straight to 40, never past the size.
            const uint32_t grown = capacity > size / 2 ? size : capacity * 2;
            std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
            std::memcpy(bigger.get(), data.get(), filled);
            data = std::move(bigger);
            capacity = grown;
        }
        in.read(reinterpret_cast<char*>(data.get() + filled), capacity - filled);
        const auto got = static_cast<uint32_t>(in.gcount());
        filled += got;
        if (got == 0 || (!in && filled < size))
            throw failure("found " + std::to_string(filled));
    }
    return data;
}

void checkCount(std::istream& in, uint32_t count, size_t minBytesEach, const std::string& what)
{
    const std::optional<uint64_t> left = maxBytesLeft(in);
    // Dividing avoids an overflowing product: with 12 bytes left and 5 per item, 12 / 5 = 2, so a
    // count of 3 throws. An unknown length lets every count through.
    if (left && minBytesEach > 0 && count > *left / minBytesEach)
        throw std::runtime_error(what + ": count " + std::to_string(count) + " exceeds the " +
                                 std::to_string(*left) + " bytes left (the data is too short to hold that many)");
}

} // namespace Core
