// The renderer's stencil shadow volumes: the light a model's shadow comes from, the volume
// built for it (ShadowVolume) and the two stencil passes that darken what lies inside.
#include "Rend/Renderer.h"

#include "Rend/programs/GLSLProgram.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/Model.h"
#include "SG/render/ShadowVolume.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace Rend {

namespace {

// Built once: a lookup by a string literal would allocate every frame.
const std::string kPointLightProgram = "extrude_shadow_point_light.glsl";
const std::string kDirectionalLightProgram = "extrude_shadow_dir_light.glsl";
const std::string kLightPosition = "light_position";
const std::string kLightDirection = "light_direction";

constexpr uint16_t kShadowFlags = SG::Mesh::kEdges | SG::Mesh::kCastsShadows;

// A direction through the matrix's 3 x 3 part: a translation must not bend it.
Math::Vector3 turned(const Math::Matrix4& m, const Math::Vector3& v)
{
    return {m.get(0, 0) * v.x + m.get(0, 1) * v.y + m.get(0, 2) * v.z,
            m.get(1, 0) * v.x + m.get(1, 1) * v.y + m.get(1, 2) * v.z,
            m.get(2, 0) * v.x + m.get(2, 1) * v.y + m.get(2, 2) * v.z};
}

bool canCast(const SG::Mesh* mesh)
{
    return GLEW_EXT_stencil_two_side && mesh && mesh->hasFlags(kShadowFlags) && mesh->getFaceCount() > 0;
}

// The screen area of the volume's bounds: the cube around the mesh's bounding sphere and
// that cube carried to infinity away from the light, a point light at `light` (w = 1) or a
// directional one towards `light` (w = 0). The volume lies in the hull of the two.
double volumeViews(const SG::Mesh& mesh, const Math::Vector4& light)
{
    const Vis::BoundingSphere& bounds = mesh.getBounds();
    const Math::Vector3& centre = bounds.getCenter();
    const Math::Vector3 towards(light.x, light.y, light.z);
    const float r = std::fabs(bounds.getRadius());
    Math::Vector4 points[16];
    for (int i = 0; i < 8; ++i) {
        const Math::Vector3 corner(centre.x + (i & 1 ? r : -r), centre.y + (i & 2 ? r : -r),
                                   centre.z + (i & 4 ? r : -r));
        points[i] = Math::Vector4(corner, 1);
        points[8 + i] = Math::Vector4(light.w != 0 ? corner - towards : -towards, 0);
    }
    return Rend::Renderer::screenFill(points, 16);
}

} // namespace

void Renderer::drawShadowVolumes(SG::Model* model)
{
    if (!model || !model->castsShadows() || !model->isLit())
        return;
    const Core::Ref<SG::Mesh> mesh = model->getMesh();
    if (!mesh || !mesh->hasFlags(SG::Mesh::kCastsShadows))
        return;
    const Math::Matrix4 meshFromWorld = modelMatrix.inverse();
    for (size_t slot = 0; slot < lightSlots.size() && slot < size_t(kMaxLightUnits); ++slot) {
        if (!(lightSlotBits & (1u << slot)))
            continue;
        SG::Light* light = lightSlots[slot];
        if (auto* directional = dynamic_cast<SG::DirectionalLight*>(light)) {
            drawDirectionalLightShadow(mesh.get(), turned(meshFromWorld, directional->getWorldAxisZ()));
            return;
        }
        if (auto* point = dynamic_cast<SG::PointLight*>(light)) {
            drawPointLightShadow(mesh.get(), meshFromWorld * point->getWorldPosition());
            return;
        }
    }
}

void Renderer::drawPointLightShadow(SG::Mesh* mesh, const Math::Vector3& lightPosition)
{
    if (!canCast(mesh))
        return;
    const Core::Ref<Program> program = findProgram(kPointLightProgram);
    if (!program)
        return;
    drawShadowVolume(program, kLightPosition, Math::Vector4(lightPosition, 1), *mesh, SG::buildPointLightShadowVolume);
}

void Renderer::drawDirectionalLightShadow(SG::Mesh* mesh, const Math::Vector3& towardsLight)
{
    if (!canCast(mesh))
        return;
    const Core::Ref<Program> program = findProgram(kDirectionalLightProgram);
    if (!program)
        return;
    drawShadowVolume(program, kLightDirection, Math::Vector4(towardsLight, 0), *mesh,
                     SG::buildDirectionalLightShadowVolume);
}

void Renderer::drawShadowVolume(const Core::Ref<Program>& program, const std::string& uniform,
                                const Math::Vector4& light, SG::Mesh& mesh, ShadowVolumeBuild build)
{
    // Two passes over the volume, each over its bounds' rectangle: once where a layer of the
    // mesh turns to the light and once where it turns away.
    const double fill = 2 * mesh.getLayers() * weightOf(program.get()) * volumeViews(mesh, light);
    // Built only as far as the frame can take it: each triangle drawn twice, three vertices
    // built for it. A volume past that is refused, and the frame cut, once it is.
    const double most = room(2, 2 * fill, 2, 3);
    if (most < 0 && statistics.cut)
        return;
    const Math::Vector3 at(light.x, light.y, light.z);
    build(mesh, at, most > 0 ? size_t(std::min(most, 1e15)) : 0);
    const std::vector<Math::Vector4>& volume = mesh.getShadowVolume();
    const double triangles = double(volume.size() / 3);
    tallyVertices(double(volume.size()));
    if (!admit(2, 2 * triangles, 2 * fill))
        return;
    beginShadowVolume();
    bindProgram(program);
    if (auto* glsl = dynamic_cast<GLSLProgram*>(program.get()))
        glsl->setUniform3f(uniform, at.x, at.y, at.z);
    glVertexPointer(4, GL_FLOAT, sizeof(Math::Vector4), volume.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(volume.size()));
    statistics.primitives += int32_t(volume.size() / 3);
    endShadowVolume(volume);
    glDisableClientState(GL_VERTEX_ARRAY);
    unbindProgram(program);
}

void Renderer::beginShadowVolume()
{
    if (!GLEW_EXT_stencil_two_side)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPolygonOffset(0, 100);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    glDisable(GL_CULL_FACE);
    // Entering the volume counts up, leaving it counts down, where the depth test passes.
    glActiveStencilFaceEXT(GL_BACK);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilMask(~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT);
    glActiveStencilFaceEXT(GL_FRONT);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilMask(~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT);
}

void Renderer::endShadowVolume(const std::vector<Math::Vector4>& volume)
{
    if (!GLEW_EXT_stencil_two_side)
        return;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    // Every pixel inside a volume is darkened once: its first fragment zeroes its count.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glStencilMask(~0u);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_COLOR_MATERIAL); // the colour must not reach the material: popping does not restore it
    glColor4f(0, 0, 0, 0.75f);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(volume.size()));
    glDisable(GL_BLEND);
    glPopAttrib();
}

} // namespace Rend
