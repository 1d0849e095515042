/*
 * Detaches a dying camera from the global renderer, if there is one, and builds the view matrix
 * from the node's world position and rotation.
 */
#include "SG/camera/Camera.h"

#include "Rend/Renderer.h"

namespace SG {

Camera::~Camera()
{
    if (Rend::Renderer* renderer = Rend::currentRenderer)
        renderer->forgetCamera(this);
}

Math::Matrix4 Camera::computeView() const
{
    const Math::Vector3 r = getWorldRotation();
    Math::Matrix4 rotation, translation;
    Math::Matrix4::rotationYXZ(rotation, -r.x, -r.y, -r.z);
    // The translation is the right-hand factor, so a point is shifted before it is turned and the
    // eye lands on the origin.
    Math::Matrix4::translation(translation, -getWorldPosition());
    return rotation * translation;
}

} // namespace SG
