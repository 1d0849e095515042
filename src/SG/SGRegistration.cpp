#include "SG/SGRegistration.h"

#include "Core/ClassRegistry.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"

namespace SG {

void registerClasses()
{
    // Classes are added here, in registration order, as they are built.
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass(typeid(Mesh), "Mesh", Core::Ref<Core::Creator>(new MeshCreator));
    registry.registerClass(typeid(MeshResource), "MeshResource", Core::Ref<Core::Creator>(new MeshResourceCreator));
}

} // namespace SG
