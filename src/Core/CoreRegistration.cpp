// The Core classes, registered under their plain class names.
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/container/Property.h"
#include "Core/container/Resource.h"
#include "Core/sel/SEL.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorVariable.h"

namespace Core {

// Each string is the key by which ClassRegistry::create later finds the class, so changing one
// breaks whatever asks for the old name. Call this before the first object is created by name; the
// scene fuzzer runs it once at start-up, ahead of the Math, SG and EFX registrations.
void ClassRegistry::registerCoreClasses()
{
    registerClass<FloatProperty>("FloatProperty");
    registerClass<IntegerProperty>("IntegerProperty");
    registerClass<StringProperty>("StringProperty");
    registerClass<Resource>("Resource");

    // Variables go in under their concrete types, one entry per vector width, since a name selects
    // exactly one class.
    registerClass<StringVariable>("StringVariable");
    registerClass<IntegerVariable>("IntegerVariable");
    registerClass<EnumVariable>("EnumVariable");
    registerClass<FloatVariable>("FloatVariable");
    registerClass<Vector2Variable>("Vector2Variable");
    registerClass<Vector3Variable>("Vector3Variable");
    registerClass<Vector4Variable>("Vector4Variable");
    registerClass<VariableMap>("VariableMap");
    registerClass<SEL>("SEL");
}

} // namespace Core
