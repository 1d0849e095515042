/*
 * Makes the envelopes and time functions creatable by name, entering each class under a string key
 * in the registry obtained from ClassRegistry::instance().
 */
#include "Math/MathRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "Math/VectorEnvelope.h"

namespace Math {

void registerClasses()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    // Each string repeats the class name without its namespace. The key is separate from the C++
    // type, so renaming a class does not change it.
    registry.registerClass<Envelope>("Envelope");
    registry.registerClass<Vector2Envelope>("Vector2Envelope");
    registry.registerClass<Vector3Envelope>("Vector3Envelope");
    registry.registerClass<Vector4Envelope>("Vector4Envelope");
    registry.registerClass<RandomFunction>("RandomFunction");
    registry.registerClass<SinusFunction>("SinusFunction");
    registry.registerClass<SawToothFunction>("SawToothFunction");
    registry.registerClass<InvSawToothFunction>("InvSawToothFunction");
    registry.registerClass<TriangleFunction>("TriangleFunction");
    registry.registerClass<QuadFunction>("QuadFunction");
    registry.registerClass<FFTFunction>("FFTFunction");
}

} // namespace Math
