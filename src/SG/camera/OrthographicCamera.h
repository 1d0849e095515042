// SG::OrthographicCamera: a camera that views a box of width × height centred on its axis
// and reaching `depth` in front of and behind it. The setters keep each extent ≥ 1;
// values read from a stream stand as they are.
//
// Stream part: the node part, then width, height, depth (f32 each).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/camera/Camera.h"

namespace SG {

class OrthographicCamera : public Camera {
public:
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    float getDepth() const { return depth_; }
    void setWidth(float width);
    void setHeight(float height);
    void setDepth(float depth);

    void computeFrustumPlanes(Vis::Frustum&) override {} // the frustum is left as it is

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float width_ = 256;
    float height_ = 256;
    float depth_ = 256;
};

using OrthographicCameraCreator = Core::CreatorOf<OrthographicCamera>;

} // namespace SG
