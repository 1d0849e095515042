/*
 * Holds a quad's size, mode and shader and leaves the drawing to the renderer. The size also
 * decides the bounding sphere and the shader the transparency, so both are changed through their
 * setters, even when they come from a stream.
 */
#include "SG/geometry/Billboard.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/ShaderTransparency.h"
#include "SG/core/StreamCheck.h"

#include <string>

namespace SG {

Billboard::Billboard()
{
    setDrawable(true);
    setBoundingSphere(Vis::BoundingSphere({0, 0, 0}, 1));
}

void Billboard::setSize(const Math::Vector2& size)
{
    size_ = size;
    // The half-diagonal reaches the corners whichever way the quad turns: size (3, 4) gives radius
    // 5.
    setBoundingSphere(Vis::BoundingSphere({0, 0, 0}, size_.length()));
}

void Billboard::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

Core::FrameCost Billboard::frameCost() const
{
    Core::FrameCost cost;
    cost.triangles = 2;
    cost.draws = 1;
    return cost;
}

void Billboard::draw(Rend::Renderer* renderer)
{
    if (renderer)
        renderer->drawBillboard(this);
}

void Billboard::read(std::istream& in)
{
    Node::read(in);
    const int32_t mode = Core::readI32(in);
    Math::Vector2 size;
    size.x = Core::readFloat(in);
    size.y = Core::readFloat(in);
    const std::string shaderName = Core::readString(in);
    // The fields sit in locals until this check is done, so mode, size and shader are assigned
    // together afterwards.
    checkStream(in, "billboard '" + getName() + "'");
    mode_ = mode;
    setSize(size);
    setShader(shaderName.empty() ? nullptr : Rend::ShaderLibrary::instance().findShader(shaderName));
}

void Billboard::write(std::ostream& out)
{
    Node::write(out);
    Core::writeI32(out, mode_);
    Core::writeFloat(out, size_.x);
    Core::writeFloat(out, size_.y);
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
}

} // namespace SG
