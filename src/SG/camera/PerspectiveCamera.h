// SG::PerspectiveCamera: a camera with near and far distances and a vertical field of view
// in degrees. The setters keep near ≥ 0.000001, far ≥ near + 1 and the field of view in
// 1 … 179; values read from a stream stand as they are (the renderer copes with any).
//
// Stream part: the node part, then near, far, field of view (f32 each).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Vector3.h"
#include "SG/camera/Camera.h"

#include <array>

namespace SG {

class PerspectiveCamera : public Camera {
public:
    using Corners = std::array<Math::Vector3, 8>;

    float getNear() const { return near_; }
    float getFar() const { return far_; }
    float getFieldOfView() const { return fieldOfView_; }
    void setNear(float nearDistance);
    void setFar(float farDistance);
    void setRange(float a, float b); // the smaller becomes near
    void setFieldOfView(float degrees);

    // Corner i of the volume the view sees: at the far distance when bit 2 of i is set,
    // else the near one; on the up side when bit 1 is set; on the left side when bit 0 is
    // set. The directions are those of the view (computeView), the aspect the global
    // renderer's viewport's (1 without a renderer or viewport area).
    void computeCorners(Corners& corners) const;
    // Planes through the corners, indexed as Vis::Frustum's, normals pointing in: the same
    // volume that the renderer builds from the matrices setCamera loads.
    void computeFrustumPlanes(Vis::Frustum& frustum) override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float near_ = 1;
    float far_ = 256;
    float fieldOfView_ = 45;
};

using PerspectiveCameraCreator = Core::CreatorOf<PerspectiveCamera>;

} // namespace SG
