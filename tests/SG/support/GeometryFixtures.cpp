/*
 * Assembles meshes, shaders and scene nodes in code, so that tests need no asset files. Meshes are
 * filled or edited first and only then get their bounds and batches, because both depend on the
 * final contents. The node builders just pass their arguments on to setters and leave attaching
 * the node to a scene to the caller.
 */
#include "SG/support/GeometryFixtures.h"

#include "Rend/states/BlendState.h"
#include "Rend/states/ProgramState.h"
#include "SG/support/MeshFixtures.h"

namespace GeometryFixtures {

Core::Ref<SG::Mesh> stackedQuads(uint32_t count, float half, const Core::Ref<Rend::Shader>& material)
{
    // Four vertices and two faces per square, exactly what the loop adds.
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(4 * count, 2 * count));
    for (uint32_t i = 0; i < count; ++i) {
        static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : kCorners) {
            SG::MeshVertex v;
            // The small step in depth keeps the squares from being coplanar: of 10, the last lies
            // at -0.0009.
            v.position.set(half * corner[0], half * corner[1], -0.0001f * float(i));
            v.normal.set(0, 0, 1);
            mesh->addVertex(v);
        }
        static const uint32_t kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& corners : kTriangles) {
            SG::MeshFace f;
            // Shifts the corner numbers to this square's own vertices: for i = 2 the second
            // triangle becomes 8, 10, 11. Both triangles run counter-clockwise seen from +Z, in
            // agreement with the normal.
            for (int k = 0; k < 3; ++k)
                f.indices[k] = 4 * i + corners[k];
            f.material = material;
            mesh->addFace(f);
        }
    }
    mesh->buildBatches();
    mesh->computeBounds();
    return mesh;
}

Core::Ref<SG::Mesh> cube(const std::string& name, float half, const Math::Vector3& centre)
{
    Core::Ref<SG::Mesh> mesh = SGTest::makeCube();
    mesh->setName(name);
    // Scales about the origin before moving; the other order would scale the centre as well. The
    // vertices change in place, so the bounds have to be computed again afterwards.
    for (SG::MeshVertex& vertex : mesh->getVertices())
        vertex.position = vertex.position * half + centre;
    mesh->computeBounds();
    mesh->buildBatches();
    return mesh;
}

// Gives three cases: no blend state, one that is disabled and one that is enabled. blendEnabled
// has no effect when withBlendState is false.
Core::Ref<Rend::Shader> shader(const std::string& name, bool withBlendState, bool blendEnabled)
{
    Core::Ref<Rend::Shader> result(new Rend::Shader(name));
    if (withBlendState) {
        Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
        blend->setEnabled(blendEnabled);
        blend->setSource(1);      // GL_ONE
        blend->setDestination(1); // GL_ONE
        result->addState(blend);
    }
    return result;
}

Core::Ref<Rend::Shader> programShader(const std::string& name, const Core::Ref<Rend::Program>& program)
{
    Core::Ref<Rend::ProgramState> state(new Rend::ProgramState);
    state->setEnabled(true);
    state->setProgram(program);
    Core::Ref<Rend::Shader> result(new Rend::Shader(name));
    result->addState(state);
    return result;
}

Core::Ref<SG::Array> array(const std::string& name, const Core::Ref<SG::Mesh>& mesh, int32_t x, int32_t y, int32_t z,
                           const Math::Vector3& spacing)
{
    Core::Ref<SG::Array> node(new SG::Array);
    node->setName(name);
    node->setMesh(mesh);
    node->setCountX(x);
    node->setCountY(y);
    node->setCountZ(z);
    node->setSpacing(spacing);
    return node;
}

// The parameter hides the shader() builder inside this function. The mode is passed on without a
// range check.
Core::Ref<SG::Billboard> billboard(const std::string& name, int32_t mode, const Math::Vector2& size,
                                   const Core::Ref<Rend::Shader>& shader)
{
    Core::Ref<SG::Billboard> node(new SG::Billboard);
    node->setName(name);
    node->setMode(mode);
    node->setSize(size);
    node->setShader(shader);
    return node;
}

// Takes the target's name rather than the node, and does not check here that such a node exists.
Core::Ref<SG::Clone> clone(const std::string& name, const std::string& targetName)
{
    Core::Ref<SG::Clone> node(new SG::Clone);
    node->setName(name);
    node->setTargetName(targetName);
    return node;
}

} // namespace GeometryFixtures
