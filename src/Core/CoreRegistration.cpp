// The Core classes, registered under their plain class names.
#include "Core/ClassRegistry.h"
#include "Core/EnumVariable.h"
#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/Property.h"
#include "Core/Resource.h"
#include "Core/SEL.h"
#include "Core/StringVariable.h"
#include "Core/VariableMap.h"
#include "Core/VectorVariable.h"

namespace Core {

void ClassRegistry::registerCoreClasses()
{
    registerClass<FloatProperty>("FloatProperty");
    registerClass<IntegerProperty>("IntegerProperty");
    registerClass<StringProperty>("StringProperty");
    registerClass<Resource>("Resource");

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
