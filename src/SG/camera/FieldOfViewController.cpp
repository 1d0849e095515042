/*
 * Drives the owning perspective camera's field of view from a variable evaluated at the frame's
 * time.
 */
#include "SG/camera/FieldOfViewController.h"

#include "Core/variables/FloatVariable.h"
#include "Math/Scalar.h"
#include "SG/camera/PerspectiveCamera.h"

namespace SG {

FieldOfViewController::FieldOfViewController()
{
    setName("FOV");
    Core::Ref<Core::FloatVariable> fieldOfView(new Core::FloatVariable);
    addVariable("Field Of View", fieldOfView, "field of view");
    fieldOfView->setValue(45);
}

void FieldOfViewController::apply(float timeSec)
{
    PerspectiveCamera* camera = ownerAs<PerspectiveCamera>();
    if (!camera)
        return;
    Core::FloatValue degrees;
    evaluate("Field Of View", timeSec, &degrees);
    // Both limits act in turn: 200 becomes 180 here and 179 in the camera, while 0 becomes 0.001
    // and then 1.
    camera->setFieldOfView(Math::clamp(degrees.getValue(), 0.001f, 180.0f));
}

} // namespace SG
