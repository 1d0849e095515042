// Byte conventions of every object stream: little-endian integers and IEEE floats,
// one-byte flags, zero-terminated strings. Reads past the end yield 0 / empty and
// leave the stream failed, so a count that cannot be read is an empty list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace Core {

std::string readString(std::istream& in);
void writeString(std::ostream& out, const std::string& s);

uint32_t readU32(std::istream& in);
int32_t readI32(std::istream& in);
float readFloat(std::istream& in);
uint8_t readByte(std::istream& in);
bool readBool(std::istream& in);

void writeU32(std::ostream& out, uint32_t v);
void writeI32(std::ostream& out, int32_t v);
void writeFloat(std::ostream& out, float v);
void writeByte(std::ostream& out, uint8_t v);
void writeBool(std::ostream& out, bool v);

// The most bytes that can follow the read position: exactly what is left for files and
// string streams, an upper bound for compressed files (what the rest can expand to);
// empty when the stream cannot tell (pipes, other forward-only streams).
std::optional<uint64_t> maxBytesLeft(std::istream& in);

// Reads exactly `size` bytes. Never allocates more than the stream can deliver: a size
// beyond maxBytesLeft fails before allocating, and when the stream cannot tell its
// length the buffer grows as data arrives.
// Throws std::runtime_error naming `what` when the stream ends first, with what that means
// in plain words in brackets: `cutShort`, for a caller that knows better than "the data".
std::unique_ptr<uint8_t[]> readBytes(std::istream& in, uint32_t size, const std::string& what,
                                     const char* cutShort = "the data is cut short");

// Throws when `count` items of at least `minBytesEach` bytes cannot fit in what can be
// left of the stream (see maxBytesLeft), saying so in plain words. Call before reserving
// for a count.
void checkCount(std::istream& in, uint32_t count, size_t minBytesEach, const std::string& what);

} // namespace Core
