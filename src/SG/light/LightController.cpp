/*
 * Registers the shared colour variables at construction and, on each apply, evaluates them into
 * the owning light.
 */
#include "SG/light/LightController.h"

#include "SG/light/Light.h"
#include "SG/light/LightColours.h"

namespace SG {

LightController::LightController()
{
    setName("Light");
    addLightColourVariables(*this);
}

void LightController::apply(float timeSec)
{
    if (Light* light = ownerAs<Light>())
        applyLightColours(*this, *light, timeSec);
}

} // namespace SG
