// The LWO2 conversion's entry point. Until the LWO2 reader is built, ".lwo" resources make no mesh.
#include "SG/mesh/MeshLibrary.h"

namespace SG {

Core::Ref<Mesh> MeshLibrary::loadLWO(const Core::Ref<Core::Resource>&)
{
    return nullptr;
}

} // namespace SG
