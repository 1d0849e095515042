// State: one self-contained piece of fixed-function set-up (alpha test, blending, culling,
// ...) kept as numbers; what the renderer does with each kind in OpenGL is in
// RendererStates.cpp. Stream form: the enabled byte; each kind appends its own fields.
// The kind is fixed by the class and never streamed (the class name tells it).
#pragma once

#include "Core/stream/Streamable.h"

#include <cstdint>

namespace Rend {

class State : public Core::Streamable {
public:
    // Kinds, also the index of the renderer's default state of each kind.
    enum Type : int32_t {
        Alpha = 0,
        Blend = 1,
        Cull = 2,
        Dither = 3,
        Fog = 4,
        LogicOp = 5,
        Material = 6,
        Polygon = 7,
        Stencil = 8,
        Texture = 9,
        ZBuffer = 10,
        Program = 11,
    };
    static constexpr int kTypeCount = 12;

    int32_t getType() const { return type; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    explicit State(int32_t kind) : type(kind) {}

private:
    int32_t type;
    bool enabled = false;
};

} // namespace Rend
