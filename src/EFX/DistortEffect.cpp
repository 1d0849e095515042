/*
 * Sets up the parameters of the distort effect in its constructor, which is the only code here.
 */
#include "EFX/DistortEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

DistortEffect::DistortEffect()
{
    setDrawModeNotify();
    // 32 rows by 24 columns, the reverse of the deformer's defaults. Values outside 1 to 1024 are
    // accepted by this call as written; clampGridSize holds the limits.
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 32, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 24, kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Distort", "distortion", 0.0f, kNotify);
    addParameter<Core::FloatVariable>("Frequency", "frequency", 10.0f, kNotify);
}

} // namespace EFX
