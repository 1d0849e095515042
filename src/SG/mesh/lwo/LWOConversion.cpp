// The LWO2 conversion: the first layer of a parsed object becomes a mesh (vertices from
// points, texture coordinates with vertex copies where a corner has its own, one material per
// surface name, edges on request, batches, bounds).
#include "SG/mesh/MeshLibrary.h"

#include "Core/container/Property.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/lwo/LwoEdgeIndex.h"
#include "SG/mesh/lwo/LwoReader.h"

#include <algorithm>
#include <unordered_map>

namespace SG {

namespace {

// Materials by surface: the shader library's first shader of the surface's name, made (empty)
// and added when it has none. The library is indexed once per conversion.
class LWOMaterials {
public:
    LWOMaterials()
    {
        for (const Core::Ref<Rend::Shader>& shader : Rend::ShaderLibrary::instance().getShaders())
            if (shader)
                byName_.emplace(shader->getName(), shader);
    }

    struct Material {
        Core::Ref<Rend::Shader> shader;
        bool blends = false; // its blend state is enabled
    };

    const Material& of(const lwoSurface* surface) // null: the empty-named one
    {
        if (surface == lastSurface_ && last_)
            return *last_;
        auto [slot, made] = bySurface_.try_emplace(surface);
        if (made) {
            slot->second.shader = named(surface ? surface->name : std::string());
            slot->second.blends = slot->second.shader->isStateEnabled(Rend::State::Blend);
        }
        lastSurface_ = surface;
        last_ = &slot->second;
        return *last_;
    }

private:
    Core::Ref<Rend::Shader> named(const std::string& name)
    {
        const auto found = byName_.find(name);
        if (found != byName_.end())
            return found->second;
        Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
        Rend::ShaderLibrary::instance().addShader(shader);
        byName_.emplace(name, shader);
        return shader;
    }

    std::unordered_map<std::string, Core::Ref<Rend::Shader>> byName_;
    std::unordered_map<const lwoSurface*, Material> bySurface_; // node-based: entries stay put
    const lwoSurface* lastSurface_ = nullptr;
    const Material* last_ = nullptr;
};

int32_t flagsOption(const Core::Resource& resource)
{
    const auto flags = resource.findPropertyAs<Core::IntegerProperty>("Flags");
    return flags ? flags->getValue() : 0;
}

} // namespace

Core::Ref<Mesh> MeshLibrary::loadLWO(const Core::Ref<Core::Resource>& resource)
{
    if (!dynamic_cast<MeshResource*>(resource.get()))
        return nullptr;
    lwoObjectPtr object = lwoLoadFromMemory(resource->getName(), resource->getData(), resource->getSize());
    if (!object)
        return nullptr;
    const int32_t option = flagsOption(*resource);
    lwoLayer& layer = *object->layers.front();

    uint32_t triangles = 0, splitCorners = 0;
    for (const lwoPolygon& polygon : layer.polygons)
        triangles += polygon.count == 3;
    for (const lwoVMadEntry* entry : layer.cornerVMadEntries)
        splitCorners += entry != nullptr;

    Core::Ref<Mesh> mesh(new Mesh());
    mesh->setName(resource->getName());
    mesh->reserve(layer.points.count + splitCorners, triangles);
    std::vector<MeshVertex>& vertices = mesh->getVertices();
    for (uint32_t i = 0; i < layer.points.count; ++i) {
        const float* p = &layer.points.positions[size_t(i) * 3];
        const float* n = &layer.points.normals[size_t(i) * 3];
        MeshVertex vertex;
        vertex.position.set(p[0], p[1], p[2]);
        vertex.normal.set(n[0], n[1], n[2]);
        vertices.push_back(vertex);
    }
    if (option & Mesh::kEdges)
        buildEdges(layer, *mesh); // on the point vertices, before any is copied

    uint16_t flags = Mesh::kDefaultFlags;
    LWOSplitMap splits;
    splits.reserve(splitCorners);
    LWOMaterials materials;
    std::vector<MeshFace>& faces = mesh->getFaces();
    mesh->planesChanged();
    for (const lwoPolygon& polygon : layer.polygons) {
        if (polygon.textureMap) {
            flags |= Mesh::kTexCoords;
            applyLWOTexCoords(splits, vertices, layer, polygon);
        }
        const LWOMaterials::Material& material = materials.of(polygon.surface);
        if (material.blends)
            flags |= Mesh::kBlended;
        if (polygon.count != 3)
            continue;
        // Built in place with the reader's plane; a triangle as read keeps the reader's area
        // too, one cut from a larger polygon gets its own.
        MeshFace& face = faces.emplace_back();
        face.material = material.shader;
        const uint32_t* corners = layer.corners(polygon);
        for (int k = 0; k < 3; ++k)
            face.indices[k] = corners[k];
        face.plane.set(polygon.normal[0], polygon.normal[1], polygon.normal[2], polygon.d);
        face.area = polygon.cut ? Mesh::triangleArea(vertices[corners[0]].position, vertices[corners[1]].position,
                                                     vertices[corners[2]].position)
                                : 0.5f * polygon.twiceArea;
    }
    lwoFreeObject(object);
    mesh->setFlags(flags); // edges built above keep their data, not their bit
    mesh->buildBatches();
    if (mesh->getBatches().size() > Mesh::kMaxBatches)
        return nullptr; // as any other object the conversion refuses: no mesh
    mesh->computeBounds();
    add(mesh);
    return mesh;
}

void MeshLibrary::applyLWOTexCoords(LWOSplitMap& splits, std::vector<MeshVertex>& vertices, lwoLayer& layer,
                                    const lwoPolygon& polygon)
{
    if (!polygon.textureMap)
        return;
    const lwoVMap& map = *polygon.textureMap;
    for (uint32_t k = 0; k < polygon.count; ++k) {
        uint32_t& point = layer.cornerPoints[polygon.firstCorner + k];
        const uint32_t entry = layer.cornerEntries[polygon.firstCorner + k];
        vertices[point].u = map.value(entry, 0);
        vertices[point].v = 1 - map.value(entry, 1);
        const lwoVMadEntry* own = layer.vmadEntry(polygon, k);
        if (!own)
            continue;
        const auto [slot, made] = splits.try_emplace(own, uint32_t(vertices.size()));
        if (made) {
            MeshVertex copy = vertices[point];
            copy.u = own->values[0];
            copy.v = 1 - own->values[1];
            vertices.push_back(copy);
        }
        point = slot->second;
    }
}

void MeshLibrary::buildEdges(const lwoLayer& layer, Mesh& mesh)
{
    std::vector<uint32_t> corners; // of the triangles, which are the mesh's faces in order
    for (const lwoPolygon& polygon : layer.polygons)
        if (polygon.count == 3)
            corners.insert(corners.end(), layer.corners(polygon), layer.corners(polygon) + 3);
    const uint32_t triangles = uint32_t(corners.size() / 3);
    const LwoEdgeIndex index(corners, layer.points.count);
    mesh.clearEdges();
    mesh.reserveEdges(std::max(256u, triangles + triangles / 2 + 2), std::max(256u, triangles));
    mesh.setFlags(mesh.getFlags() | Mesh::kEdges);
    std::vector<int32_t> edgeOf(corners.size(), -1); // by first corner edge
    for (uint32_t t = 0; t < triangles; ++t)
        addTriangleEdges(mesh, index, edgeOf, &corners[3 * size_t(t)], int32_t(t));
    mesh.linkFaceNeighbours();
}

void MeshLibrary::addTriangleEdges(Mesh& mesh, const LwoEdgeIndex& index, std::vector<int32_t>& edgeOf,
                                   const uint32_t corners[3], int32_t t)
{
    MeshFaceEdges record;
    for (uint32_t j = 0; j < 3; ++j) {
        const uint32_t own = 3 * uint32_t(t) + j, first = index.first(own);
        int32_t e = edgeOf[first];
        if (first == own)
            e = edgeOf[own] = mesh.addEdge({corners[j], corners[(j + 1) % 3], t, -1});
        else
            mesh.getEdge(uint32_t(e)).secondFace = t; // a third face replaces the second
        record.edges[j] = e;
    }
    mesh.getFaceEdges().push_back(record);
}

} // namespace SG
