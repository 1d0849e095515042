#include "Math/MathRegistration.h"

#include "Core/ClassRegistry.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"

namespace Math {

void registerClasses()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass<Envelope>("Envelope");
    registry.registerClass<SinusFunction>("SinusFunction");
    registry.registerClass<SawToothFunction>("SawToothFunction");
    registry.registerClass<InvSawToothFunction>("InvSawToothFunction");
    registry.registerClass<TriangleFunction>("TriangleFunction");
    registry.registerClass<QuadFunction>("QuadFunction");
    registry.registerClass<FFTFunction>("FFTFunction");
}

} // namespace Math
