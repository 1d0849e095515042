// Seeds for the scene fuzzer of the costliest particle frame a scene file can ask for: a
// system whose operator list names a mesh collision more times than a system keeps, over
// the particles of a bubble emitter's credit. The mesh travels in the same container: a
// floor of faces under the emitter, so the falling bubbles cross it. With the whole budget
// (a credit of 2^20 or more) such an input takes about a minute under the sanitizers, so the
// seed asks for 2^14 particles and leaves the rest to the fuzzer's mutations of the credit.
#pragma once

#include "Core/FuzzSeeds.h"
#include "SceneSeedContainer.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/particles/Particles.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/ParticleFixtures.h"

#include <cmath>
#include <sstream>
#include <string>

namespace ReflectionSeeds {

// A container of "floor.msh", cells x cells squares of two faces each over [-4, 4] at
// y = -1 give or take a bump, facing up, and a scene whose particle system, fed by a bubble
// emitter holding `credit`, names one mesh collision on it `collisions` times.
inline std::string floorContainer(uint32_t cells, size_t collisions, float credit)
{
    Core::Ref<SG::Mesh> floor = SGTest::makeGrid(cells, cells);
    const float cell = 8.0f / float(cells);
    for (SG::MeshVertex& v : floor->getVertices()) // the grid's XY plane turned to face +Y
        v.position = {v.position.x * cell - 4, -1 + 0.2f * std::sin(v.position.x + v.position.y),
                      4 - v.position.y * cell};
    floor->computeNormals();
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource);
    resource->setName("floor.msh");
    std::ostringstream msh;
    SG::writeMSH(msh, *floor);
    const std::string bytes = msh.str();
    resource->setData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(SG::Mesh::kClientArrays);
    resource->loadMesh();

    Core::Ref<SG::Node> root = SGFixtures::namedNode<SG::Group>("root");
    auto bubbles = SGFixtures::namedNode<SG::BubbleEmitter>("bubbles");
    bubbles->getProps().accumulator = credit;
    auto collision = SGFixtures::namedNode<SG::ReflectionMesh>("collision");
    collision->setMesh(resource->getMesh());
    collision->response = 1;
    auto system = SGFixtures::namedNode<SG::Particles>("system");
    system->addEmitter(bubbles);
    for (size_t i = 0; i < collisions; ++i)
        system->addOperator(collision);
    root->addChild(bubbles);
    root->addChild(collision);
    root->addChild(system);
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("collisions");
    scene->setRoot(root);
    SG::SceneLibrary::instance().add(scene);

    return sceneContainerBytes(resource);
}

// A floor of 72 faces (enough for the faces' tree), named past the operator list's limit.
inline void write(const std::string& folder, char containerSelector)
{
    FuzzSeeds::writeSeed(folder, "particles-collision-slots", containerSelector,
                         floorContainer(6, SG::Particles::kMaxListEntries + 4, 16384));
}

} // namespace ReflectionSeeds
