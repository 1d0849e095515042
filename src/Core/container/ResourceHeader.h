// The header that opens a typed container entry's bytes after the resource part: a
// four-byte magic, a version byte and a flags byte (always 0). Each entry passes its own
// magic, version and error messages.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Core {

struct ResourceHeaderErrors {
    const char* magic;   // the magic differs
    const char* version; // the version differs
    const char* flags;   // a flag is set
};

// Reads all six bytes, then checks them with checkResourceHeader. A cut header reads as
// zero bytes, so it fails on its magic.
void readResourceHeader(std::istream& in, const char (&magic)[4], uint8_t version,
                        const ResourceHeaderErrors& errors);

// Checks magic, version and flags in that order, throwing std::runtime_error with the
// matching message followed by what was found and expected, in words.
void checkResourceHeader(const char (&foundMagic)[4], uint8_t foundVersion, uint8_t foundFlags,
                         const char (&magic)[4], uint8_t version, const ResourceHeaderErrors& errors);

// The words after a version or flags message, shared with the container's own header:
// "version 0x11; this player reads version 0x10", "flags 0x01; this player reads none set".
std::string describeVersion(uint8_t found, uint8_t expected);
std::string describeFlags(uint8_t found);

void writeResourceHeader(std::ostream& out, const char (&magic)[4], uint8_t version);

} // namespace Core
