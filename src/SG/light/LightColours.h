// The three colour variables the light controllers share: "Ambient", "Diffuse" and
// "Specular", RGBA, each evaluated at a time into the light's colour of that name.
#pragma once

namespace SG {

class Controller;
class Light;

// Adds the three variables to a controller, in that order.
void addLightColourVariables(Controller& controller);

// Writes the three colours at the time into the light. A key whose variable is missing or
// of another kind leaves that colour as it was.
void applyLightColours(const Controller& controller, Light& light, float timeSec);

} // namespace SG
