#include "SG/light/LightColours.h"

#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/Controller.h"
#include "SG/light/Light.h"

namespace SG {

void addLightColourVariables(Controller& controller)
{
    for (const char* key : {"Ambient", "Diffuse", "Specular"})
        controller.addVariable(key, Core::Ref<Core::Variable>(new Core::Vector4Variable), "color");
}

void applyLightColours(const Controller& controller, Light& light, float timeSec)
{
    // Each colour starts from the light's own, so a variable that writes nothing keeps it
    // (rather than passing on the colour evaluated before it).
    Core::Vector4Value colour;
    colour.setValue(light.getAmbient());
    controller.evaluate("Ambient", timeSec, &colour);
    light.setAmbient(colour.getValue());
    colour.setValue(light.getDiffuse());
    controller.evaluate("Diffuse", timeSec, &colour);
    light.setDiffuse(colour.getValue());
    colour.setValue(light.getSpecular());
    controller.evaluate("Specular", timeSec, &colour);
    light.setSpecular(colour.getValue());
}

} // namespace SG
