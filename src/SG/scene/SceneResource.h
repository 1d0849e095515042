// SceneResource: the container entry "scenes.sg" that carries every 3D scene of a show.
// Reading it fills the scene library (replacing what it held); writing it writes the
// library. Stream form: the resource part (no raw bytes), "SCEN", version 16, flags 0,
// then the library. Loaded after the meshes, whose names the scenes use.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"

#include <cstdint>

namespace SG {

class SceneResource : public Core::Resource {
public:
    static constexpr int32_t kLoadOrder = 10000;
    static constexpr uint8_t kVersion = 16;

    SceneResource();

    // Throws std::runtime_error on a wrong magic ("unable to read scene resource"), version
    // or flags, checked in that order, and when a scene cannot be read.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;
};

using SceneResourceCreator = Core::CreatorOf<SceneResource>;

} // namespace SG
