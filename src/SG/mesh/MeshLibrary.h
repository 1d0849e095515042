// MeshLibrary: the process-wide list of meshes in the order added, found by name, and the
// readers that make them from mesh resources (MSH here, LWO2 in lwo/). Names need not be
// unique: lookups return the first.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "SG/mesh/Mesh.h"

#include <string>
#include <unordered_map>
#include <vector>

struct lwoLayer;
struct lwoPolygon;
struct lwoVMadEntry;
class LwoEdgeIndex;

namespace SG {

class MeshLibrary {
public:
    static MeshLibrary& instance(); // created on first call
    static void destroyInstance();  // releases the meshes; a later instance() makes a new, empty library
    void init() {}                  // nothing to do; kept for the application's start-up order

    // Makes the resource's mesh with the reader its name asks for: ".lwo" anywhere in the name
    // the LWO2 conversion, else ".msh" the MSH reader; the reader adds the mesh to the library.
    // Returns it, or null when the reader could not make one (nothing added, nothing said).
    // Throws std::runtime_error "unsupported mesh type: <name>" for any other name.
    Core::Ref<Mesh> load(const Core::Ref<Core::Resource>& resource);

    void add(const Core::Ref<Mesh>& mesh); // once per mesh object; null is ignored
    void remove(const Core::Ref<Mesh>& mesh);
    Core::Ref<Mesh> find(const std::string& name) const; // first of that exact name; null if none
    const std::vector<Core::Ref<Mesh>>& getMeshes() const { return meshes; }
    // Makes the GL buffers every mesh drawn from buffers lacks, as its first draw would;
    // their memory is on the account already. Needs the renderer's context; leaves the
    // buffer bindings as it found them.
    void createBuffers();

    // The MSH reader: null for anything but a well-formed MSH mesh resource.
    Core::Ref<Mesh> loadMSH(const Core::Ref<Core::Resource>& resource);
    // Writes the mesh to "<its name>.msh" in the working directory. Throws std::runtime_error
    // naming the file when it cannot be written.
    void saveMSH(const Core::Ref<Mesh>& mesh);

    // The LWO2 conversion (lwo/): null for anything but a usable LWO2 mesh resource.
    Core::Ref<Mesh> loadLWO(const Core::Ref<Core::Resource>& resource);
    // Its steps. A corner with its own texture entry gets a copy of its vertex, one per entry.
    using LWOSplitMap = std::unordered_map<const lwoVMadEntry*, uint32_t>; // entry -> vertex copy
    static void applyLWOTexCoords(LWOSplitMap& splits, std::vector<MeshVertex>& vertices, lwoLayer& layer,
                                  const lwoPolygon& polygon);
    // Edges and face-edge records of the layer's triangles, on point indices; sets kEdges.
    static void buildEdges(const lwoLayer& layer, Mesh& mesh);
    // Triangle t's edges: a new one where `index` says its corner edge is the first of its
    // two points (recorded in edgeOf), else the earlier edge gets t as its second face.
    static void addTriangleEdges(Mesh& mesh, const LwoEdgeIndex& index, std::vector<int32_t>& edgeOf,
                                 const uint32_t corners[3], int32_t t);

private:
    MeshLibrary() = default;
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    std::vector<Core::Ref<Mesh>> meshes;
};

} // namespace SG
