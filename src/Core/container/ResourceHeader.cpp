/*
 * Handles the six bytes in front of a typed entry's data. Reading gathers them and hands them to
 * the check, which returns silently or throws; the describe functions supply the bracketed part of
 * its version and flags messages. Writing emits the same layout, so its output passes the check
 * for the same magic and version.
 */
#include "Core/container/ResourceHeader.h"

#include "Core/stream/Stream.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Core {

void readResourceHeader(std::istream& in, const char (&magic)[4], uint8_t version,
                        const ResourceHeaderErrors& errors)
{
    char readMagic[4];
    for (char& c : readMagic)
        c = static_cast<char>(readByte(in));
    const uint8_t readVersion = readByte(in);
    const uint8_t readFlags = readByte(in);
    checkResourceHeader(readMagic, readVersion, readFlags, magic, version, errors);
}

namespace {

std::string hexByte(uint8_t value)
{
    // Four characters and the terminator fit, as a uint8_t needs at most two hex digits; 5 gives
    // 0x05.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

} // namespace

std::string describeVersion(uint8_t found, uint8_t expected)
{
    return "version " + hexByte(found) + "; this player reads version " + hexByte(expected);
}

std::string describeFlags(uint8_t found)
{
    return "flags " + hexByte(found) + "; this player reads none set";
}

void checkResourceHeader(const char (&foundMagic)[4], uint8_t foundVersion, uint8_t foundFlags,
                         const char (&magic)[4], uint8_t version, const ResourceHeaderErrors& errors)
{
    // The magic need not end in a zero, so it is compared and quoted by its array size.
    if (std::memcmp(foundMagic, magic, sizeof foundMagic) != 0)
        throw std::runtime_error(std::string(errors.magic) + " (its data does not start with \"" +
                                 std::string(magic, sizeof magic) + "\")");
    if (foundVersion != version)
        throw std::runtime_error(std::string(errors.version) + " (" + describeVersion(foundVersion, version) + ")");
    if (foundFlags != 0)
        throw std::runtime_error(std::string(errors.flags) + " (" + describeFlags(foundFlags) + ")");
}

void writeResourceHeader(std::ostream& out, const char (&magic)[4], uint8_t version)
{
    out.write(magic, sizeof magic);
    writeByte(out, version);
    // The flags byte: checkResourceHeader rejects anything but zero.
    writeByte(out, 0);
}

} // namespace Core
