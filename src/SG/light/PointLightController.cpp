/*
 * Animates a point light from four variables: the constructor registers them, and apply evaluates
 * each into the owner.
 */
#include "SG/light/PointLightController.h"

#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "SG/light/LightColours.h"
#include "SG/light/PointLight.h"

namespace SG {

PointLightController::PointLightController()
{
    setName("PointLight");
    addLightColourVariables(*this);
    addVariable("Attenuation", Core::Ref<Core::Variable>(new Core::Vector3Variable), "attenuation");
}

void PointLightController::apply(float timeSec)
{
    PointLight* light = ownerAs<PointLight>();
    if (!light)
        return;
    applyLightColours(*this, *light, timeSec);
    Math::Vector3 factors;
    // Constant, linear and quadratic travel as x, y and z. The value starts from the light's
    // present factors, so an evaluation that writes nothing hands them back unchanged.
    light->getAttenuation(factors.x, factors.y, factors.z);
    Core::Vector3Value attenuation;
    attenuation.setValue(factors);
    evaluate("Attenuation", timeSec, &attenuation);
    factors = attenuation.getValue();
    light->setAttenuation(factors.x, factors.y, factors.z);
}

} // namespace SG
