/*
 * Keeps a perspective camera's distances and angle, and derives its view volume from them. The
 * corners come from the inherited view matrix, the world position and the viewport's aspect; the
 * frustum planes are then laid through those corners, so both follow the same corner numbering.
 */
#include "SG/camera/PerspectiveCamera.h"

#include "Core/stream/Stream.h"
#include "Math/Plane.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"
#include "SG/core/StreamCheck.h"

#include <algorithm>
#include <cmath>

namespace SG {

void PerspectiveCamera::setNear(float nearDistance)
{
    near_ = Math::max(nearDistance, 0.000001f);
}

void PerspectiveCamera::setFar(float farDistance)
{
    // The floor moves with near: with near at 1, setFar(1.5) stores 2.
    far_ = Math::max(farDistance, near_ + 1);
}

void PerspectiveCamera::setRange(float a, float b)
{
    if (b < a)
        std::swap(a, b);
    // Near goes first because setFar measures against the stored near_. With an old near of 100,
    // setting far to 10 first would give 101. Equal arguments still leave a gap: setRange(5, 5)
    // gives near 5 and far 6.
    setNear(a);
    setFar(b);
}

void PerspectiveCamera::setFieldOfView(float degrees)
{
    fieldOfView_ = Math::clamp(degrees, 1.0f, 179.0f);
}

void PerspectiveCamera::computeCorners(Corners& corners) const
{
    // The rows of the view's rotation are the view's right, up and backward directions.
    const Math::Matrix4 view = computeView();
    const Math::Vector3 right(view.get(0, 0), view.get(0, 1), view.get(0, 2));
    const Math::Vector3 up(view.get(1, 0), view.get(1, 1), view.get(1, 2));
    const Math::Vector3 forward(-view.get(2, 0), -view.get(2, 1), -view.get(2, 2));
    const Math::Vector3 eye = getWorldPosition();
    float aspect = 1;
    if (const Rend::Renderer* renderer = Rend::currentRenderer)
        if (renderer->getViewportWidth() > 0 && renderer->getViewportHeight() > 0)
            aspect = float(double(renderer->getViewportWidth()) / renderer->getViewportHeight());
    // gluPerspective's half-extents per unit of distance.
    const float tanY = std::tan(Math::degToRad(fieldOfView_) / 2);
    // At 90 degrees tanY is 1, so at distance 10 the volume reaches 10 up and down; an 800 by 600
    // viewport widens that to about 13.3 on either side.
    const float tanX = tanY * aspect;
    for (int i = 0; i < 8; ++i) {
        const float d = (i & 4) ? far_ : near_;
        Math::Vector3 corner = eye + forward * d;
        corner += up * ((i & 2) ? d * tanY : -d * tanY);
        corner += right * ((i & 1) ? -d * tanX : d * tanX);
        corners[i] = corner;
    }
}

void PerspectiveCamera::computeFrustumPlanes(Vis::Frustum& frustum)
{
    // The triples follow the corner bits: left uses odd indices, right even ones, top those with
    // bit 1 set, bottom those without it, near 0 to 3 and far 4 to 7. Swapping two corners of a
    // triple would turn its normal outwards.
    Corners c;
    computeCorners(c);
    // Each plane through three corners, wound so that its normal points into the volume.
    frustum.setPlane(Vis::Frustum::Left, Math::Plane(c[5], c[3], c[1]));
    frustum.setPlane(Vis::Frustum::Right, Math::Plane(c[2], c[4], c[0]));
    frustum.setPlane(Vis::Frustum::Top, Math::Plane(c[3], c[6], c[2]));
    frustum.setPlane(Vis::Frustum::Bottom, Math::Plane(c[4], c[1], c[0]));
    frustum.setPlane(Vis::Frustum::Near, Math::Plane(c[1], c[2], c[0]));
    frustum.setPlane(Vis::Frustum::Far, Math::Plane(c[6], c[5], c[4]));
}

void PerspectiveCamera::read(std::istream& in)
{
    Node::read(in);
    near_ = Core::readFloat(in);
    far_ = Core::readFloat(in);
    fieldOfView_ = Core::readFloat(in);
    checkStream(in, "perspective camera '" + getName() + "'");
}

void PerspectiveCamera::write(std::ostream& out)
{
    Node::write(out);
    Core::writeFloat(out, near_);
    Core::writeFloat(out, far_);
    Core::writeFloat(out, fieldOfView_);
}

} // namespace SG
