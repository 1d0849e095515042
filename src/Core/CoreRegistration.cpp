// The Core classes, registered under their plain class names.
#include "Core/ClassRegistry.h"
#include "Core/Property.h"
#include "Core/Resource.h"

namespace Core {

void ClassRegistry::registerCoreClasses()
{
    registerClass<FloatProperty>("FloatProperty");
    registerClass<IntegerProperty>("IntegerProperty");
    registerClass<StringProperty>("StringProperty");
    registerClass<Resource>("Resource");
}

} // namespace Core
