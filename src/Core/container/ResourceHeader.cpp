#include "Core/container/ResourceHeader.h"

#include "Core/stream/Stream.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace Core {

void readResourceHeader(std::istream& in, const char (&magic)[4], uint8_t version,
                        const ResourceHeaderErrors& errors)
{
    char readMagic[4];
    for (char& c : readMagic)
        c = static_cast<char>(readByte(in));
    const uint8_t readVersion = readByte(in);
    const uint8_t readFlags = readByte(in);
    if (std::memcmp(readMagic, magic, sizeof readMagic) != 0)
        throw std::runtime_error(errors.magic);
    if (readVersion != version)
        throw std::runtime_error(errors.version);
    if (readFlags != 0)
        throw std::runtime_error(errors.flags);
}

void writeResourceHeader(std::ostream& out, const char (&magic)[4], uint8_t version)
{
    out.write(magic, sizeof magic);
    writeByte(out, version);
    writeByte(out, 0);
}

} // namespace Core
