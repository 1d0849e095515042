/*
 * Guards the view box's extents in the setters and streams them after the node part. Reading fills
 * the fields directly, in the order that write puts them out.
 */
#include "SG/camera/OrthographicCamera.h"

#include "Core/stream/Stream.h"
#include "Math/Scalar.h"
#include "SG/core/StreamCheck.h"

namespace SG {

void OrthographicCamera::setWidth(float width)
{
    // Values below 1 are raised, not refused: setWidth(0.25) stores 1.
    width_ = Math::max(width, 1.0f);
}

void OrthographicCamera::setHeight(float height)
{
    height_ = Math::max(height, 1.0f);
}

void OrthographicCamera::setDepth(float depth)
{
    depth_ = Math::max(depth, 1.0f);
}

void OrthographicCamera::read(std::istream& in)
{
    Node::read(in);
    width_ = Core::readFloat(in);
    height_ = Core::readFloat(in);
    depth_ = Core::readFloat(in);
    checkStream(in, "orthographic camera '" + getName() + "'");
}

void OrthographicCamera::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, width_);
    Core::writeFloat(out, height_);
    Core::writeFloat(out, depth_);
}

} // namespace SG
