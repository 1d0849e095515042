// BudgetScenes: for each geometry row of the frame budget, a scene of as many copies of one
// node as the budget holds, or one more: arrays (apart, or crowded around the eye), clones
// of an array, point lights with
// flares, pipes, terrains, models sharing a mesh, models of a mesh with the most batches
// and particle meshes. The nodes name meshes that addMeshes puts in the mesh
// library, the material "budget material" their faces carry, and the height map kHeightMap
// (a 33-pixel map the caller provides).
#pragma once

#include "SG/support/MeshFixtures.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/SphereMesh.h"

#include "Core/budget/FrameBudget.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Group.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/Terrain.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/scene/Scene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace BudgetScenes {

constexpr const char* kCube = "budget cube.msh";       // 12 triangles, one batch
constexpr const char* kSphere = "budget sphere.msh";   // 10,000 triangles, one batch
constexpr const char* kBatches = "budget batches.msh"; // the most batches, one triangle each
constexpr const char* kMaterial = "budget material";
constexpr const char* kHeightMap = "terrain33";

// The three meshes, their faces and batches on one material (added to the shader library).
inline std::vector<Core::Ref<SG::Mesh>> addMeshes()
{
    Rend::ShaderLibrary& shaders = Rend::ShaderLibrary::instance();
    if (!shaders.findShader(kMaterial))
        shaders.addShader(Core::Ref<Rend::Shader>(new Rend::Shader(kMaterial)));
    const Core::Ref<Rend::Shader> material = shaders.findShader(kMaterial);
    std::vector<Core::Ref<SG::Mesh>> meshes{SGTest::makeCube(), SGTest::makeSphere(100, 51, 1), SGTest::makeCube()};
    const char* const names[] = {kCube, kSphere, kBatches};
    for (size_t m = 0; m < meshes.size(); ++m) {
        SG::Mesh& mesh = *meshes[m];
        mesh.setName(names[m]);
        for (SG::MeshFace& face : mesh.getFaces())
            face.material = material;
        mesh.buildBatches();
        mesh.computeBounds();
    }
    std::vector<Rend::IndexBatch>& batches = meshes[2]->getBatches();
    batches.resize(SG::Mesh::kMaxBatches);
    for (Rend::IndexBatch& batch : batches) {
        batch.setShader(material);
        batch.reserve(3);
        for (int k = 0; k < 3; ++k)
            batch.getIndices()[k] = meshes[2]->getFace(0).indices[k];
        batch.setCount(3);
    }
    for (const Core::Ref<SG::Mesh>& mesh : meshes)
        SG::MeshLibrary::instance().add(mesh);
    return meshes;
}

struct Row {
    const char* name;
    const char* mesh;                                // the one mesh its nodes name besides the cube, or null
    double Core::FrameCost::*part;                   // the part of the budget it reaches
    double limit;                                    // that part's budget
    std::function<Core::Ref<SG::Node>(int index)> make; // copy `index` (0 first)
};

inline Core::Ref<SG::Mesh> mesh(const char* name)
{
    return SG::MeshLibrary::instance().find(name);
}

inline const std::vector<Row>& rows()
{
    using Core::FrameBudget;
    using Core::FrameCost;
    using Core::Ref;
    static const std::vector<Row> table = {
        // Cells of a mesh of many triangles, so the triangles run out before the draws.
        {"Arrays", kSphere, &FrameCost::triangles, FrameBudget::triangles(), [](int i) {
             Ref<SG::Array> array(new SG::Array);
             array->setName("grid " + std::to_string(i));
             array->setMesh(mesh(kSphere));
             array->setCountX(2);
             array->setCountY(2);
             array->setCountZ(2);
             array->setSpacing({4, 4, 4}); // apart: no two copies hold one point
             return Ref<SG::Node>(array);
         }},
        // Copies crowded so close that every one can hold the eye, each covering the view.
        {"ArraysAroundTheEye", nullptr, &FrameCost::fill, FrameBudget::fill(), [](int i) {
             Ref<SG::Array> array(new SG::Array);
             array->setName("crowd " + std::to_string(i));
             array->setMesh(mesh(kCube));
             array->setCountX(4);
             array->setCountY(4);
             array->setCountZ(4);
             array->setSpacing({0.1f, 0.1f, 0.1f});
             return Ref<SG::Node>(array);
         }},
        {"ClonesOfAnArray", kSphere, &FrameCost::triangles, FrameBudget::triangles(), [](int i) {
             if (i == 0)
                 return rows()[0].make(0); // "grid 0"
             Ref<SG::Clone> clone(new SG::Clone);
             clone->setName("copy " + std::to_string(i));
             clone->setTargetName("grid 0");
             return Ref<SG::Node>(clone);
         }},
        {"Pipes", nullptr, &FrameCost::triangles, FrameBudget::triangles(), [](int i) {
             Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, 10, 100, 100); // 1,001 rings of 100 sides
             pipe->setName("pipe " + std::to_string(i));
             return Ref<SG::Node>(pipe);
         }},
        {"Terrains", nullptr, &FrameCost::triangles, FrameBudget::triangles(), [](int i) {
             Ref<SG::Terrain> terrain(new SG::Terrain);
             terrain->setName("terrain " + std::to_string(i));
             terrain->setPatchSize(17);
             terrain->setShader(Rend::ShaderLibrary::instance().findShader(kMaterial));
             terrain->setHeightMap(Core::refCast<Img::Image2D>(Img::ImageLibrary::instance().findImage(kHeightMap)));
             return Ref<SG::Node>(terrain);
         }},
        {"ModelsSharingAMesh", kSphere, &FrameCost::triangles, FrameBudget::triangles(), [](int i) {
             Ref<SG::Model> model(new SG::Model);
             model->setName("ball " + std::to_string(i));
             model->setMesh(mesh(kSphere));
             return Ref<SG::Node>(model);
         }},
        {"ModelsOfTheMostBatches", kBatches, &FrameCost::draws, FrameBudget::draws(), [](int i) {
             Ref<SG::Model> model(new SG::Model);
             model->setName("patchwork " + std::to_string(i));
             model->setMesh(mesh(kBatches));
             return Ref<SG::Node>(model);
         }},
        // Each point is a quad of four vertices built on the CPU: the vertices run out first.
        {"ParticleMeshes", kSphere, &FrameCost::vertices, FrameBudget::vertices(), [](int i) {
             Ref<SG::ParticleMesh> cloud(new SG::ParticleMesh);
             cloud->setName("cloud " + std::to_string(i));
             cloud->setMesh(mesh(kSphere));
             cloud->setShader(Rend::ShaderLibrary::instance().findShader(kMaterial));
             return Ref<SG::Node>(cloud);
         }},
    };
    return table;
}

// How many copies the row's budget holds: its limit over one copy's share (copy 0, the
// clones' target, costs what each clone does).
inline int copiesAtBudget(const Row& row)
{
    return int(std::floor(row.limit / (row.make(0)->frameCost().*row.part)));
}

// A scene named `name` of `copies` copies of the row's node under a group "root", resolved
// (so that clones write their target's name).
inline Core::Ref<SG::Scene> scene(const Row& row, int copies, const std::string& name)
{
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    for (int i = 0; i < copies; ++i)
        root->addChild(row.make(i));
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    Core::Ref<SG::Scene> made(new SG::Scene);
    made->setName(name);
    made->setRoot(root);
    return made;
}

} // namespace BudgetScenes
