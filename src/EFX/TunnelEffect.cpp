/*
 * Sets up the parameters of the tunnel in its constructor: the mesh, its placement, the motion
 * settings and six numbered shape values.
 */
#include "EFX/TunnelEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

TunnelEffect::TunnelEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    // By the sizes given in ProceduralLimits.h, 64 by 64 means 4096 vertices and 63 * 64 * 4 =
    // 16128 indices. At the limit of 1024 each way the vertices reach 2^20, which the
    // static_asserts there allow for.
    addParameter<Core::IntegerVariable>("Rows", "mesh resoltion", 64, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resoltion", 64, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Length", "z-axis length", 100.0f, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.0f, 0.0f));
    addParameter<Core::FloatVariable>("Z Position", "z-axis position", 0.0f);
    addParameter<Core::FloatVariable>("Rotation", "y-axis rotation", 0.0f);
    addParameter<Core::FloatVariable>("Speed", "speed", 1.0f);
    // The wave settings from here to "Circular Speed" pass no flags, unlike the mesh settings
    // above and the numbered ones below.
    addParameter<Core::FloatVariable>("Frequency X", "frequency", 4.0f);
    addParameter<Core::FloatVariable>("Frequency Y", "frequency", 27.0f);
    addParameter<Core::FloatVariable>("Linear Amplitude", "amplitude", 0.5f);
    addParameter<Core::FloatVariable>("Linear Speed", "speed", 60.0f);
    addParameter<Core::FloatVariable>("Circular Amplitude", "amplitude", 0.5f);
    addParameter<Core::FloatVariable>("Circular Frequency", "frequency", 11.0f);
    addParameter<Core::FloatVariable>("Circular Speed", "speed", 35.0f);
    // The six numbered parameters share one description, so the number in the name is the only
    // thing that distinguishes them.
    addParameter<Core::FloatVariable>("Param 1", "paramater", 0.1f, kNotify);
    addParameter<Core::FloatVariable>("Param 2", "paramater", 0.4f, kNotify);
    addParameter<Core::FloatVariable>("Param 3", "paramater", 0.5f, kNotify);
    addParameter<Core::FloatVariable>("Param 4", "paramater", 0.6f, kNotify);
    addParameter<Core::FloatVariable>("Param 5", "paramater", 0.0f, kNotify);
    addParameter<Core::FloatVariable>("Param 6", "paramater", 0.0f, kNotify);
}

} // namespace EFX
