// Billboard: one textured quad of half-width size.x and half-height size.y around the
// node's origin, drawn by Rend::Renderer::drawBillboard. Modes 0-2 face the camera, modes
// 3-5 turn about the node's local Y axis only (upright); any other mode draws a quad of no
// area, still counted.
//
// Its local sphere sits on the origin with radius |size|, which reaches the quad's corners.
// The shader makes the node transparent when its Blend state is enabled.
//
// Stream part after the node part: mode (i32), size x, y (f32), the shader's name (empty
// for none).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Math/Vector2.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"

#include <cstdint>

namespace SG {

class Billboard : public Node {
public:
    Billboard(); // drawable, mode 2, size (1, 1), unit sphere, no shader

    void draw(Rend::Renderer* renderer) override;
    Core::FrameCost frameCost() const override; // one quad

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setMode(int32_t mode) { mode_ = mode; } // unchecked
    int32_t getMode() const { return mode_; }
    void setSize(const Math::Vector2& size); // and the bounding sphere
    Math::Vector2 getSize() const { return size_; }
    void setShader(const Core::Ref<Rend::Shader>& shader); // and the transparent flag
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

private:
    Core::Ref<Rend::Shader> shader_;
    Math::Vector2 size_{1, 1};
    int32_t mode_ = 2;
};

using BillboardCreator = Core::CreatorOf<Billboard>;

} // namespace SG
