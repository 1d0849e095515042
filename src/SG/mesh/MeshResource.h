// MeshResource: a container entry holding one mesh file (".msh" or ".lwo" in its name). Reading
// it makes the mesh through the mesh library and prepares it as its integer property "Flags"
// asks: of the mask 0x1DC, 0x8 replaces the mesh's own buffer choice and the other bits are
// added (0x4 tangents, 0x10 deformable, 0x40 edges, 0x80 edge planes, 0x100 casts shadows).
// Load order 1000: after images, fonts, programs and the renderer resource, before scenes.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"
#include "SG/mesh/Mesh.h"

namespace SG {

class MeshResource : public Core::Resource {
public:
    static constexpr int32_t kLoadOrder = 1000;
    static constexpr int32_t kDefaultFlags = Mesh::kBuffers;
    static constexpr uint16_t kContentFlags = 0x1DC; // the mesh flags "Flags" may choose

    MeshResource(); // adds "Flags" = 8

    // The resource part, then loadMesh. Throws std::runtime_error for a name with neither
    // extension; data no reader accepts makes no mesh and no message.
    void read(std::istream& in) override;
    // Stores the mesh's content flags in "Flags" (0 without a mesh), then the resource part.
    void write(std::ostream& out) override;

    // Makes the mesh of this resource's name and data, adds it to the mesh library and
    // prepares it (edges, edge planes, tangents, buffers or client arrays). The buffers of a
    // mesh drawn from buffers come at the load's end (MeshLibrary::createBuffers) or on its
    // first draw.
    void loadMesh();
    const Core::Ref<Mesh>& getMesh() const { return mesh; } // null until made

private:
    Core::Ref<Mesh> mesh; // the one this resource made
};

using MeshResourceCreator = Core::CreatorOf<MeshResource>;

} // namespace SG
