// UpdateScene: the scene-graph benchmarks' 1,000-node tree (fan-out 4, six levels), half of
// whose nodes carry a transform controller with position and rotation envelopes, and its
// floor: the same envelope evaluations and matrix products over flat arrays, without the
// tree walk, controllers or key lookups. Builds and measures nothing by itself.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/MathRegistration.h"
#include "Math/VectorEnvelope.h"
#include "SG/SGRegistration.h"
#include "SG/core/Node.h"
#include "SG/core/TransformController.h"
#include "Vis/BoundingSphere.h"

#include <vector>

namespace UpdateScene {

constexpr int kNodes = 1000;
constexpr int kFanOut = 4;

// Five keys over ten seconds, per component.
inline Core::Ref<Math::Vector3Envelope> wander(int seed)
{
    Core::Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int c = 0; c < 3; ++c) {
        Core::Ref<Math::Envelope> component(new Math::Envelope);
        for (int k = 0; k < 5; ++k)
            component->insertKey(Math::Envelope::makeTCBKey(float((seed * 7 + c * 3 + k * 5) % 11) * 0.1f, k * 2.5f));
        envelope->setComponent(c, component);
    }
    return envelope;
}

// The tree and its flat twin share the parents, the stored transforms and the envelopes.
struct Scene {
    std::vector<Core::Ref<SG::Node>> nodes; // breadth first: a parent precedes its children
    std::vector<int> parent;
    std::vector<Core::Ref<Math::Vector3Envelope>> position, rotation; // null on uncontrolled nodes
};

inline Scene makeScene()
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    Scene scene;
    for (int i = 0; i < kNodes; ++i) {
        Core::Ref<SG::Node> node(new SG::Node);
        node->setPivotPoint({0.1f, 0, 0});
        node->setPosition({float(i % 5), 1, 0});
        node->setScale({1, 1.01f, 1});
        node->setRotation({0.01f * float(i % 7), 0, 0.02f});
        scene.parent.push_back(i == 0 ? -1 : (i - 1) / kFanOut);
        if (i > 0)
            scene.nodes[scene.parent.back()]->addChild(node);
        Core::Ref<Math::Vector3Envelope> position, rotation;
        if (i % 2 == 1) {
            position = wander(i);
            rotation = wander(i + 1);
            Core::Ref<SG::TransformController> controller(new SG::TransformController);
            Core::refCast<Core::Vector3Variable>(controller->findVariable("PivotPoint"))->setValue({0.1f, 0, 0});
            Core::refCast<Core::Vector3Variable>(controller->findVariable("Scale"))->setValue({1, 1.01f, 1});
            Core::refCast<Core::Vector3Variable>(controller->findVariable("Position"))->setEnvelope(position);
            Core::refCast<Core::Vector3Variable>(controller->findVariable("Rotation"))->setEnvelope(rotation);
            node->addController(controller);
        }
        scene.position.push_back(position);
        scene.rotation.push_back(rotation);
        scene.nodes.push_back(node);
    }
    return scene;
}

// The floor: per node the same envelope evaluations, the local matrix product
// T(position) · T(pivot) · R · S · T(−pivot), the world product and the world bounds.
class FlatFloor {
public:
    explicit FlatFloor(const Scene& scene) : scene_(scene), flat_(kNodes)
    {
        for (int i = 0; i < kNodes; ++i)
            flat_[i] = {scene.nodes[i]->getPivotPoint(), scene.nodes[i]->getPosition(), scene.nodes[i]->getScale(),
                        scene.nodes[i]->getRotation(), {}, {}, {}};
    }

    void update(float t)
    {
        for (int i = 0; i < kNodes; ++i) {
            Flat& f = flat_[i];
            if (scene_.position[i]) {
                f.position = scene_.position[i]->evaluate(t);
                f.rotation = scene_.rotation[i]->evaluate(t);
            }
            Math::Matrix4 translate, pivot, unpivot, rotate, scale;
            Math::Matrix4::translation(translate, f.position);
            Math::Matrix4::translation(pivot, f.pivot);
            Math::Matrix4::translation(unpivot, -f.pivot);
            Math::Matrix4::rotationYXZ(rotate, f.rotation.x, f.rotation.y, f.rotation.z);
            Math::Matrix4::scaling(scale, f.scale);
            const Math::Matrix4 local = translate * pivot * rotate * scale * unpivot;
            const int p = scene_.parent[i];
            f.world = p < 0 ? local : flat_[p].world * local;
            f.worldScale = p < 0 ? f.scale : flat_[p].worldScale.multiply(f.scale);
            f.bounds.set(f.world * Math::Vector3(), f.worldScale.y);
        }
    }

    const Math::Matrix4& world(int i) const { return flat_[i].world; }

private:
    struct Flat {
        Math::Vector3 pivot, position, scale, rotation, worldScale;
        Math::Matrix4 world;
        Vis::BoundingSphere bounds;
    };

    const Scene& scene_;
    std::vector<Flat> flat_;
};

} // namespace UpdateScene
