// SG::Camera: a scene node whose world transform is a viewpoint. Rend::Renderer::setCamera
// loads its projection and view; the kinds are SG::PerspectiveCamera and
// SG::OrthographicCamera. A camera is not drawable, so collectors pass it over. No fields
// of its own and nothing of its own in the stream.
#pragma once

#include "Math/Matrix4.h"
#include "SG/core/Node.h"
#include "Vis/Frustum.h"

namespace SG {

class Camera : public Node {
public:
    // A camera that dies while current leaves the renderer (Rend::currentRenderer), which
    // holds it without a reference.
    ~Camera() override;

    // The planes of the camera's view volume, normals pointing in.
    virtual void computeFrustumPlanes(Vis::Frustum& frustum) = 0;

    // The view V = RY(−r.x) · RX(−r.y) · RZ(−r.z) · T(−p) of world position p and world
    // rotation r (the node transform's order with the angles negated: the inverse of the
    // world rotation only while at most one angle is set). Scale and pivot do not enter.
    Math::Matrix4 computeView() const;
};

} // namespace SG
