// readMSH: MSH bytes -> Mesh. Every count is checked against the bytes left before anything
// is reserved, every name must end inside the data and every index must name a vertex.
#include "SG/mesh/MSHFormat.h"

#include "Rend/programs/ShaderLibrary.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SG {

namespace {

constexpr char kMagic[] = "MESH version 1.0";
constexpr size_t kMagicSize = 16;
constexpr size_t kFaceFixedBytes = 28; // three indices and a plane

// A bounded read position over the resource's bytes.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : at(data), end(data + size) {}

    size_t remaining() const { return size_t(end - at); }

    bool bytes(void* out, size_t n)
    {
        if (n > remaining())
            return false;
        if (n > 0)
            std::memcpy(out, at, n);
        at += n;
        return true;
    }
    bool u32(uint32_t& out) { return bytes(&out, 4); } // the format and the host are little-endian
    // A count of items of at least minBytesEach bytes that the rest of the data can hold.
    bool count(uint32_t& out, size_t minBytesEach) { return u32(out) && out <= remaining() / minBytesEach; }
    bool name(std::string_view& out)
    {
        const void* zero = std::memchr(at, 0, remaining());
        if (!zero)
            return false;
        const auto* stop = static_cast<const uint8_t*>(zero);
        out = std::string_view(reinterpret_cast<const char*>(at), size_t(stop - at));
        at = stop + 1;
        return true;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};

// The shader library by name for one load, so that a million names stay linear. Shaders made
// for face names reach the library only when the whole load succeeds.
class MaterialCache {
public:
    MaterialCache()
    {
        for (const Core::Ref<Rend::Shader>& shader : Rend::ShaderLibrary::instance().getShaders())
            byName.emplace(shader->getName(), shader); // the first of a name wins
    }

    const Core::Ref<Rend::Shader>& forFace(std::string_view name)
    {
        const auto found = byName.find(name);
        if (found != byName.end())
            return found->second;
        made.emplace_back(new Rend::Shader(std::string(name)));
        return byName.emplace(name, made.back()).first->second;
    }

    Core::Ref<Rend::Shader> forBatch(std::string_view name) const
    {
        const auto found = byName.find(name);
        return found != byName.end() ? found->second : nullptr;
    }

    void commit()
    {
        for (const Core::Ref<Rend::Shader>& shader : made)
            Rend::ShaderLibrary::instance().addShader(shader);
    }

private:
    std::unordered_map<std::string_view, Core::Ref<Rend::Shader>> byName; // views into shaders and data
    std::vector<Core::Ref<Rend::Shader>> made;
};

bool readVertices(Cursor& in, Mesh& mesh)
{
    uint32_t count = 0;
    if (!in.count(count, sizeof(MeshVertex)) || count == 0)
        return false;
    std::vector<MeshVertex>& vertices = mesh.getVertices();
    vertices.resize(count);
    return in.bytes(vertices.data(), size_t(count) * sizeof(MeshVertex));
}

bool readFaces(Cursor& in, Mesh& mesh, MaterialCache& materials)
{
    uint32_t count = 0;
    if (!in.count(count, kFaceFixedBytes + 1))
        return false;
    const uint32_t vertexCount = mesh.getVertexCount();
    std::vector<MeshFace>& faces = mesh.getFaces();
    faces.resize(count);
    mesh.planesChanged();
    std::string_view lastName;
    const Core::Ref<Rend::Shader>* lastMaterial = nullptr;
    for (MeshFace& face : faces) {
        float plane[4];
        std::string_view name;
        if (!in.bytes(face.indices, sizeof(face.indices)) || !in.bytes(plane, sizeof(plane)) || !in.name(name))
            return false;
        for (uint32_t index : face.indices)
            if (index >= vertexCount)
                return false;
        face.plane.set(plane[0], plane[1], plane[2], plane[3]);
        if (!lastMaterial || name != lastName) {
            lastMaterial = &materials.forFace(name);
            lastName = name;
        }
        face.material = *lastMaterial;
    }
    return true;
}

bool readBatches(Cursor& in, Mesh& mesh, const MaterialCache& materials)
{
    uint32_t count = 0;
    if (!in.count(count, 5) || count > Mesh::kMaxBatches) // an empty name and an index count at least
        return false;
    const uint32_t vertexCount = mesh.getVertexCount();
    std::vector<Rend::IndexBatch>& batches = mesh.getBatches();
    batches.resize(count);
    for (Rend::IndexBatch& batch : batches) {
        std::string_view name;
        uint32_t indexCount = 0;
        if (!in.name(name) || !in.count(indexCount, sizeof(uint32_t)) || indexCount > Rend::IndexBatch::kMaxCapacity)
            return false;
        batch.setShader(materials.forBatch(name));
        batch.reserve(indexCount);
        uint32_t* indices = batch.getIndices();
        if (!in.bytes(indices, size_t(indexCount) * sizeof(uint32_t)))
            return false;
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount)
                return false;
        batch.setCount(indexCount);
    }
    return true;
}

} // namespace

Core::Ref<Mesh> readMSH(const std::string& name, const uint8_t* data, size_t size)
{
    Cursor in(data, size);
    char magic[kMagicSize];
    if (!data || !in.bytes(magic, kMagicSize) || std::memcmp(magic, kMagic, kMagicSize) != 0)
        return nullptr;
    Core::Ref<Mesh> mesh(new Mesh);
    mesh->setName(name);
    MaterialCache materials;
    if (!readVertices(in, *mesh) || !readFaces(in, *mesh, materials) || !readBatches(in, *mesh, materials))
        return nullptr;
    materials.commit();
    mesh->setFlags(Mesh::kNormals | Mesh::kTexCoords | Mesh::kBuffers);
    mesh->computeBounds();
    return mesh;
}

} // namespace SG
