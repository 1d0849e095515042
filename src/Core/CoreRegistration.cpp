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

    registerClass<FloatVariable>("FloatVariable");
    registerClass<IntegerVariable>("IntegerVariable");
    registerClass<Vector2Variable>("Vector2Variable");
    registerClass<Vector3Variable>("Vector3Variable");
    registerClass<Vector4Variable>("Vector4Variable");
    registerClass<EnumVariable>("EnumVariable");
    registerClass<StringVariable>("StringVariable");
    registerClass<VariableMap>("VariableMap");
    registerClass<SEL>("SEL");
}

} // namespace Core
