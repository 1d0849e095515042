/*
 * Sets up the parameters of the tentacle in its constructor: the chain's shape, the solver's
 * settings, and the chain's start and target.
 */
#include "EFX/TentacleEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

TentacleEffect::TentacleEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Length", "total tentacle length", 320.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Spacing", "space between each joints", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Start Size", "start quad size", 16.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("End Size", "end quad size", 4.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Width", "quad width", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Height", "quad height", 1.0f, kFlag1 | kNotify);
    // The names contain spaces and dots, and a lookup by name has to repeat them exactly.
    addParameter<Core::IntegerVariable>("Num. Joints", "number of joints", 8, kFlag1 | kNotify);
    // The work per frame is bounded by iterations times joints squared. The defaults give 10 * 64
    // = 640 against a limit of 1048576; at 256 joints, clampTentacleIterations leaves room for 16
    // iterations.
    addParameter<Core::IntegerVariable>("Num. Iterations", "number of IK iterations", 10, kFlag1);
    addParameter<Core::FloatVariable>("Direction", "initial direction", 0.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Max. Change", "max change per iteration", 0.002f, kFlag1);
    // The two angle limits are symmetric around zero, each pi / 8 in size to float precision.
    addParameter<Core::FloatVariable>("Min. Angle", "min. joint angle", -0.39269909f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Max. Angle", "max. joint angle", 0.39269909f, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.0f, 240.0f), kFlag1 | kNotify);
    // Lies exactly 320 units from the default Position, the same as the default Length.
    addParameter<Core::Vector2Variable>("Effector", "position", Math::Vector2(320.0f, 240.0f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace EFX
