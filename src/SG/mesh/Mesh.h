// Mesh: the scene graph's triangle mesh: named vertices and material-carrying faces, the data
// derived from them on demand (planes, normals, edges, edge planes, tangents, index batches,
// bounds) and the GL buffer objects it is drawn from. The flag word records what is present
// and how the mesh is drawn. Streams only its name and flag word; the mesh library's readers
// fill the rest. Shared through Core::Ref; never copied (it owns GL buffers).
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Streamable.h"
#include "Math/Vector4.h"
#include "Rend/IndexBatch.h"
#include "SG/mesh/MeshEdge.h"
#include "SG/mesh/MeshEdgeIndex.h"
#include "SG/mesh/MeshEdgePlanes.h"
#include "SG/mesh/MeshFace.h"
#include "SG/mesh/MeshHitTree.h"
#include "SG/mesh/MeshTangent.h"
#include "SG/mesh/MeshVertex.h"
#include "Vis/BoundingSphere.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SG {

class Mesh : public Core::Streamable {
public:
    // The flag word.
    static constexpr uint16_t kNormals = 0x1;       // vertex normals present
    static constexpr uint16_t kTexCoords = 0x2;     // texture coordinates present
    static constexpr uint16_t kTangents = 0x4;      // tangents present
    static constexpr uint16_t kBuffers = 0x8;       // drawn from GL buffer objects
    static constexpr uint16_t kClientArrays = 0x10; // drawn from client arrays; deformable
    static constexpr uint16_t kBlended = 0x20;      // a material blends
    static constexpr uint16_t kEdges = 0x40;        // edges and face edges present
    static constexpr uint16_t kEdgePlanes = 0x80;   // edge planes present
    static constexpr uint16_t kCastsShadows = 0x100;
    static constexpr uint16_t kDefaultFlags = kNormals | kBuffers;
    // The most index batches a mesh may hold: one per material, so real meshes hold a few
    // dozen. Every batch is a draw call each time the mesh is drawn (arrays, particles), so
    // the readers refuse a mesh with more (no mesh, as for any other bad data).
    static constexpr size_t kMaxBatches = 4096;
    static constexpr uint32_t kPlainHitFaces = 16; // up to this many faces the segment test tries each

    Mesh();
    Mesh(uint32_t vertexCount, uint32_t faceCount);
    Mesh(const std::vector<MeshVertex>& vertices, const std::vector<MeshFace>& faces);
    ~Mesh() override; // deletes the GL buffers: needs the context that made them
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Name, then the flag word as two little-endian bytes.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }
    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t newFlags) { flags = newFlags; }
    bool hasFlags(uint16_t mask) const { return (flags & mask) == mask; }

    // Indices at or beyond the counts are the caller's error. The hit tests read the face
    // and edge planes alone: code that writes a face's plane through getFaces or getFace
    // calls planesChanged() after (the members that compute planes do so themselves).
    std::vector<MeshVertex>& getVertices() { return vertices; }
    const std::vector<MeshVertex>& getVertices() const { return vertices; }
    MeshVertex& getVertex(uint32_t i) { return vertices[i]; }
    const MeshVertex& getVertex(uint32_t i) const { return vertices[i]; }
    uint32_t getVertexCount() const { return static_cast<uint32_t>(vertices.size()); }
    std::vector<MeshFace>& getFaces() { return faces; }
    const std::vector<MeshFace>& getFaces() const { return faces; }
    MeshFace& getFace(uint32_t i) { return faces[i]; }
    const MeshFace& getFace(uint32_t i) const { return faces[i]; }
    uint32_t getFaceCount() const { return static_cast<uint32_t>(faces.size()); }
    const std::vector<MeshEdge>& getEdges() const { return edges; }
    MeshEdge& getEdge(uint32_t i) { return edges[i]; } // its faces may change, not its vertices
    const MeshEdge& getEdge(uint32_t i) const { return edges[i]; }
    std::vector<MeshFaceEdges>& getFaceEdges() { return faceEdges; }
    const std::vector<MeshFaceEdges>& getFaceEdges() const { return faceEdges; }
    const std::vector<MeshEdgePlanes>& getEdgePlanes() const { return edgePlanes; }
    const std::vector<MeshTangent>& getTangents() const { return tangents; }
    std::vector<Math::Vector4>& getShadowVolume() { return shadowVolume; }
    std::vector<Rend::IndexBatch>& getBatches() { return batches; }
    const std::vector<Rend::IndexBatch>& getBatches() const { return batches; }
    Vis::BoundingSphere& getBounds() { return bounds; }
    const Vis::BoundingSphere& getBounds() const { return bounds; }
    // How many times, at most, the faces cover their bounds' screen rectangle from any side
    // (Rend::LayerBound), set by computeBounds: at least 1.
    double getLayers() const { return layers; }

    // The work of one drawMesh: every batch a draw call (one without batches still binds
    // its arrays) and a third of its indices triangles. Nothing for a mesh drawMesh skips.
    Core::FrameCost drawCost() const;
    // The work one shadow-volume pass surely does, wherever the light: each face and edge
    // looked at, the volume drawn twice (stencil, then darkening). Its triangles depend on
    // the light (a point light inside a closed mesh's bounds may leave none), so the renderer
    // tallies them, their vertices and their fill as it builds them. Nothing without the
    // edges and the shadow flag the pass needs.
    Core::FrameCost shadowVolumeCost() const;

    // What the mesh will hold once its flags' data is derived: vertices, faces and their
    // indices, edges, edge planes and tangents as flagged, and a GL copy of the vertices and
    // indices. Reserved on the show's memory account (Core/budget/MemoryBudget.h) by account,
    // which throws std::runtime_error naming `what` when the account refuses it; the mesh
    // holds it until it goes or is accounted again.
    double heldBytes() const;
    void account(const std::string& what);

    // Building.
    bool reserve(uint32_t vertexCount, uint32_t faceCount); // always true
    uint32_t addVertex(const MeshVertex& vertex);
    uint32_t addFace(const MeshFace& face); // also sets the face's area; keeps its plane
    // Half the length of (p1 - p0) x (p2 - p1): the area every face computation here stores.
    static float triangleArea(const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2)
    {
        return (p1 - p0).cross(p2 - p1).length() * 0.5f;
    }

    // Edges: appended only through addEdge, so that findEdge's index follows the list.
    void clearEdges(); // edges, face edges and the index
    void reserveEdges(uint32_t edgeCount, uint32_t faceEdgeCount);
    int32_t addEdge(const MeshEdge& edge);
    // The first listed edge joining a and b in either order, or -1.
    int32_t findEdge(uint32_t a, uint32_t b) const { return edgeIndex.find(edges, a, b); }
    // Fills each face-edge record's neighbours from its edges' faces.
    void linkFaceNeighbours();

    // Derived data.
    void buildBatches();         // one batch per material object, in order of first use
    void buildEdges();           // from the faces; sets kEdges
    void computeNormals();       // area-weighted vertex normals, face planes and areas; no allocation
    void computeFacePlanes();    // planes and areas only
    void computeVertexNormals(); // from the stored planes and areas; sets kNormals
    void computeEdgePlanes();    // sets kEdgePlanes
    void computeTangents();      // replaces the tangent list; sets kTangents
    void computeBounds();        // a mesh without vertices keeps its bounds
    void planesChanged() { ++planesVersion; } // the hit tests' face tree is refitted

    // Hit tests in the mesh's own space. Faces are tried in index order and the first hit
    // wins; faces without edge planes (computeEdgePlanes) never hit. `faceIndex` may be null.
    // A segment hits a face it crosses from the front; it may end on the plane, not start there.
    // The segment test walks a tree of the faces (MeshHitTree), made on the first test and
    // refitted on the first test after the planes change; the answer is the one of trying
    // every face in turn, to the bit.
    // With `faceTests`, each face tried takes one from it, and none is tried once it is 0:
    // a caller bounds its work over many segments, whatever the mesh (a pile of faces the
    // tree cannot tell apart makes every segment try them all).
    bool intersectSegment(const Math::Vector3& start, const Math::Vector3& end, Math::Vector3& hit,
                          uint32_t* faceIndex = nullptr, size_t* faceTests = nullptr) const;
    // A ray hits a face it meets from the front at or ahead of its origin.
    bool intersectRay(const Math::Vector3& origin, const Math::Vector3& direction, Math::Vector3& hit,
                      uint32_t* faceIndex = nullptr) const;
    // A sphere moving from start to end hits a face whose front its surface reaches inside the
    // triangle; hit is the point of contact on the face.
    bool intersectSphere(const Math::Vector3& start, float radius, const Math::Vector3& end,
                         Math::Vector3& hit, uint32_t* faceIndex = nullptr) const;

    // GL buffers and arrays (need the renderer's context; without GL_ARB_vertex_buffer_object
    // the buffer operations do nothing and drawing takes the client path). Making a buffer
    // leaves the buffer bindings as it found them.
    void createBuffers();    // with kClientArrays only: buffers now, then kBuffers instead
    void useClientArrays();  // with kBuffers only: drops the buffers, then kClientArrays instead
    void createVertexBuffer();
    void deleteVertexBuffer();
    void createIndexBuffer();
    void deleteIndexBuffer();
    // With kBuffers and vertices: the buffers not made yet, or lost, as the next draw would make them.
    void createMissingBuffers();
    // Sets up the vertex arrays the batches are drawn from (making lost buffers again);
    // a mesh without vertices sets up nothing. unbindArrays undoes it.
    void bindArrays();
    void unbindArrays();

    uint32_t getAttributeOffset(int entry) const { return attributeOffsets[entry]; } // entry 0..3
    uint32_t getStride() const { return stride; }
    uint32_t getVertexBuffer() const { return vertexBuffer; }
    uint32_t getIndexBuffer() const { return indexBuffer; }

private:
    bool tangentsCoverVertices() const { return tangents.size() >= vertices.size(); }
    bool faceHitBySegment(uint32_t face, const Math::Vector3& start, const Math::Vector3& end,
                          float offset, Math::Vector3& crossing) const;
    bool segmentHitsFace(uint32_t face, const Math::Vector3& start, const Math::Vector3& end,
                         Math::Vector3& hit) const;
    bool buffersUsable() const;
    void bindBufferArrays() const;
    void bindClientArrays() const;

    std::string name;
    Core::MemoryBudget::Reservation memory;
    uint16_t flags = kDefaultFlags;
    uint32_t attributeOffsets[4] = {0, 0, 0, 0}; // position, then normal, texture, tangent as present
    uint32_t stride = 0;
    uint16_t bufferAttributes = 0; // the attribute flags the vertex buffer was laid out with
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    std::vector<MeshVertex> vertices;
    std::vector<MeshFace> faces;
    std::vector<MeshEdge> edges;
    std::vector<MeshFaceEdges> faceEdges;
    std::vector<MeshEdgePlanes> edgePlanes;
    std::vector<MeshTangent> tangents;
    std::vector<Math::Vector4> shadowVolume;
    std::vector<Rend::IndexBatch> batches;
    Vis::BoundingSphere bounds;
    double layers = 1;
    mutable MeshEdgeIndex edgeIndex; // a lookup cache: findEdge stays a query
    uint64_t planesVersion = 0;      // counts the changes of face and edge planes
    mutable MeshHitTree hitTree;     // follows planesVersion: intersectSegment stays a query
};

using MeshCreator = Core::CreatorOf<Mesh>;

} // namespace SG
