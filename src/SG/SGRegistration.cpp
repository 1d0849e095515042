#include "SG/SGRegistration.h"

#include "Core/ClassRegistry.h"

namespace SG {

void registerClasses()
{
    // Classes are added here, in registration order, as they are built.
}

} // namespace SG
