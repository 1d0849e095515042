// Feeds arbitrary bytes to the scene-node reader as one node object. Every node that reads
// is resolved, updated at a few times (NaN among them), walked for drawing without a
// renderer, asked for its frustum planes when it is a camera, and written back. Any
// exception other than std::runtime_error, or any sanitizer report, is a bug.
#include "Core/ClassRegistry.h"
#include "Core/Stream.h"
#include "Core/FuzzSeeds.h"
#include "EFX/EFXRegistration.h"
#include "Math/MathRegistration.h"
#include "SG/SGRegistration.h"
#include "SG/support/SceneTreeFixture.h"

#include <limits>
#include <sstream>

namespace {

void visitCameras(SG::Node& node)
{
    if (auto* camera = dynamic_cast<SG::Camera*>(&node)) {
        Vis::Frustum frustum;
        camera->computeFrustumPlanes(frustum);
    }
    for (size_t i = 0; i < node.getChildren().size(); ++i)
        if (SG::Node* child = node.getSceneChild(i))
            visitCameras(*child);
}

void exercise(const Core::Ref<SG::Node>& node)
{
    node->resolveTree(node);
    for (float t : {0.0f, 0.5f, -3.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()})
        node->updateTree(t);
    node->drawTree(nullptr);
    visitCameras(*node);
    std::ostringstream out;
    Core::writeObject(out, node);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    EFX::registerClasses(); // so that a track node below a scene node reads, and is refused
    SceneTreeFixture::flareShader();
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        FuzzSeeds::writeSeed(folder, "tree", SGFixtures::frameOf(SceneTreeFixture::makeTree()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        exercise(Core::readObject<SG::Node>(in));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
