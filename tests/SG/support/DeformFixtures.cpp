/*
 * Builds small deformable meshes vertex by vertex, hangs controllers on models and sets controller
 * variables by key. The lattice and both sheets lay their vertices out row by row and leave the
 * triangles to one grid helper, which relies on that order; the bar joins its own rings. Each mesh
 * gets its normals and bounds last, once its vertices and faces are complete. The setters share
 * one typed lookup, so a wrong key or kind throws std::logic_error instead of leaving a test
 * running on default values.
 */
#include "SG/support/DeformFixtures.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/support/MeshFixtures.h"

#include <stdexcept>
#include <string>

namespace SGTest {

namespace {

// Two triangles per cell of a (cells + 1)^2 vertex grid starting at `first`, facing the
// side from which the first index runs to the second counter-clockwise.
void addGridFaces(SG::Mesh& mesh, uint32_t first, uint32_t cells)
{
    const uint32_t stride = cells + 1;
    for (uint32_t row = 0; row < cells; ++row)
        for (uint32_t column = 0; column < cells; ++column) {
            // With first = 25 and cells = 4, row 1, column 2 gives corner 32 and the triangles 32,
            // 33, 38 and 32, 38, 37.
            const uint32_t corner = first + row * stride + column;
            mesh.addFace(faceOf(corner, corner + 1, corner + stride + 1));
            mesh.addFace(faceOf(corner, corner + stride + 1, corner + stride));
        }
}

template <class V>
V& variableOf(SG::Controller& controller, const char* key)
{
    // The cast gives null both for a missing variable and for one of another kind, so one test
    // covers both.
    V* variable = dynamic_cast<V*>(controller.findVariable(key).get());
    if (!variable)
        throw std::logic_error(std::string("no variable of that kind under ") + key);
    // The reference owns nothing, so the setters use it at once and don't keep it.
    return *variable;
}

} // namespace

Core::Ref<SG::Mesh> makeLattice()
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    for (int z = 0; z < 5; ++z) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                mesh->addVertex(vertexAt(x * 0.5f - 1, y * 0.5f - 1, z * 0.5f - 1, x * 0.25f, y * 0.25f));
        // Each layer has 25 vertices, so layer 2 starts at index 50. No face joins one layer to
        // the next.
        addGridFaces(*mesh, uint32_t(z * 25), 4);
    }
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<SG::Mesh> makeSheet(uint32_t cells)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    // `cells` must be at least 1, as the step divides by it; 4 cells give steps of 0.5.
    const float step = 2.0f / float(cells);
    for (uint32_t z = 0; z <= cells; ++z)
        for (uint32_t y = 0; y <= cells; ++y)
            mesh->addVertex(vertexAt(0, float(y) * step - 1, float(z) * step - 1));
    // y runs fastest and z second, so the faces look towards +x.
    addGridFaces(*mesh, 0, cells);
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<SG::Mesh> makeFlatSheet(uint32_t cells)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    const float step = 2.0f / float(cells);
    for (uint32_t y = 0; y <= cells; ++y)
        for (uint32_t x = 0; x <= cells; ++x)
            mesh->addVertex(vertexAt(float(x) * step - 1, float(y) * step - 1, 0));
    addGridFaces(*mesh, 0, cells);
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<SG::Mesh> makeBar(uint32_t segments, float halfWidth, float length)
{
    // Corners counter-clockwise seen from +y, so each side runs outward.
    const float corners[4][2] = {{halfWidth, halfWidth}, {halfWidth, -halfWidth}, {-halfWidth, -halfWidth},
                                 {-halfWidth, halfWidth}};
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    for (uint32_t ring = 0; ring <= segments; ++ring)
        for (const auto& corner : corners)
            mesh->addVertex(vertexAt(corner[0], length * float(ring) / float(segments), corner[1]));
    for (uint32_t ring = 0; ring < segments; ++ring)
        for (uint32_t side = 0; side < 4; ++side) {
            // The modulo closes the ring: side 3 of ring 0 joins corner 3 to corner 0, giving the
            // triangles 3, 0, 4 and 3, 4, 7.
            const uint32_t a = ring * 4 + side, b = ring * 4 + (side + 1) % 4;
            mesh->addFace(faceOf(a, b, b + 4));
            mesh->addFace(faceOf(a, b + 4, a + 4));
        }
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<SG::Model> modelWith(const Core::Ref<SG::Mesh>& mesh,
                               std::initializer_list<Core::Ref<SG::Controller>> controllers)
{
    Core::Ref<SG::Model> model(new SG::Model);
    model->setMesh(mesh);
    // An empty list adds nothing; the caller can still add controllers to the returned model.
    for (const Core::Ref<SG::Controller>& controller : controllers)
        model->addController(controller);
    return model;
}

Core::Ref<SG::Controller> makeController(const char* className)
{
    // The temporary that create returns lasts until the end of this statement, so the object is
    // still held when the new Ref takes it.
    Core::Ref<SG::Controller> controller(
        dynamic_cast<SG::Controller*>(Core::ClassRegistry::instance().create(className).get()));
    if (!controller)
        throw std::logic_error(std::string("no controller class ") + className);
    return controller;
}

void setInteger(SG::Controller& controller, const char* key, int32_t value)
{
    // The kind must match exactly: an integer set on a float variable throws and is not converted.
    variableOf<Core::IntegerVariable>(controller, key).setValue(value);
}

void setFloat(SG::Controller& controller, const char* key, float value)
{
    variableOf<Core::FloatVariable>(controller, key).setValue(value);
}

void setVector(SG::Controller& controller, const char* key, const Math::Vector3& value)
{
    variableOf<Core::Vector3Variable>(controller, key).setValue(value);
}

} // namespace SGTest
