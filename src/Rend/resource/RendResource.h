// RendResource: the container entry "renderer.rend" that holds every texture and shader.
// Reading it fills the texture and shader libraries (emptying them first); writing it stores
// what the two libraries hold at that moment. Load order 100, after the images, fonts and
// GLSL programs its textures and shaders refer to by name.
// Stream form after the resource part: "REND", version 16, flags 0, the texture library,
// the shader library.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"

#include <cstdint>

namespace Rend {

class RendResource : public Core::Resource {
public:
    static constexpr char kMagic[4] = {'R', 'E', 'N', 'D'};
    static constexpr uint8_t kVersion = 16;
    static constexpr int32_t kLoadOrder = 100;

    RendResource(); // named "renderer.rend"

    // Throws std::runtime_error "unable to read rend resource" (magic), "unsupported rend
    // resource version", "unsupported rend resource flags", and the libraries' errors; the
    // libraries keep what was read before the error.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    uint8_t getVersion() const { return version; }
    uint8_t getFlags() const { return flags; }

private:
    char magic[4] = {'R', 'E', 'N', 'D'};
    uint8_t version = kVersion;
    uint8_t flags = 0;
};

using RendResourceCreator = Core::CreatorOf<RendResource>;

} // namespace Rend
