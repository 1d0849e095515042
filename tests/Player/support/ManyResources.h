// ManyResources: containers of many empty resources, their entries written by the
// container's own writer, for the loading bar's tests and benchmark.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/GzStream.h"
#include "Core/container/PPCFormat.h"
#include "Core/stream/Stream.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace PlayerTest {

// So many empty resources that the player reads them for many seconds.
constexpr uint32_t kSlowLoadResources = 2000000;

// A container header declaring `declaredCount` entries, then `resources` empty resources.
inline std::string emptyResourcesContainer(uint32_t declaredCount, uint32_t resources)
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Core::Ref<Core::PPCFormat> one(new Core::PPCFormat);
    one->add(Core::Ref<Core::Resource>(new Core::Resource));
    std::ostringstream written;
    one->write(written);
    constexpr size_t headerBytes = 10; // "PPFS", version, flags, count
    const std::string entry = written.str().substr(headerBytes);

    std::ostringstream out;
    out.write(written.str().data(), headerBytes - 4);
    Core::writeU32(out, declaredCount);
    for (uint32_t i = 0; i < resources; ++i)
        out << entry;
    return out.str();
}

// The bytes as a gzip file (the ".ppz" form of a container).
inline void saveGzip(const std::string& path, const std::string& bytes)
{
    Core::gzofstream out(path.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace PlayerTest
