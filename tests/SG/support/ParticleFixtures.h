// Small particle scenes for the tests and benchmarks: a root holding emitters and a
// particle system, stepped at a fixed frame time by a FrameRenderer.
#pragma once

#include "Core/Ref.h"
#include "SG/core/Group.h"
#include "SG/core/Node.h"
#include "SG/particles/emitters/BubbleEmitter.h"
#include "SG/particles/ParticleEmitter.h"
#include "SG/particles/Particles.h"

#include <string>

namespace SGFixtures {

template <class T>
Core::Ref<T> namedNode(const std::string& name)
{
    Core::Ref<T> node(new T());
    node->setName(name);
    return node;
}

// Props of a steady stream: `rate` a second, each particle living `timeLeft` s.
inline void setSteady(SG::ParticleEmitter& emitter, float rate, float timeLeft, int32_t flags)
{
    SG::ParticleEmitterProps& props = emitter.getProps();
    props.spawnRate = rate;
    props.timeLeft = {timeLeft, 0};
    props.lifeDecay = 0;
    props.flags = flags;
}

// Props of an emitter that fills the whole particle budget and brings a spawn cap's
// particles to life in each update: its rate of kMaxSpawnPerFrame a second less one (a
// quarter-second step adds a quarter of it and the fraction left), living a hundred
// seconds by its time left and its life alike.
inline void fillThePool(SG::ParticleEmitter& emitter)
{
    SG::ParticleEmitterProps& props = emitter.getProps();
    props.spawnRate = float(4 * (SG::Particles::kMaxSpawnPerFrame - 1));
    props.timeLeft = {100, 0};
    props.life = {1, 0};
    props.lifeDecay = 0.01f;
    props.flags = SG::ParticleEmitterProps::kRecycle;
}

inline size_t liveCount(const SG::Particles& particles)
{
    size_t live = 0;
    for (const SG::Particle& p : particles.getParticles())
        live += p.isAlive() ? 1 : 0;
    return live;
}

// A hostile scene: `systems` particle systems, each naming a bubble emitter of its own
// whose stored credit is 1e30. Every system asks for all the particles there are.
inline Core::Ref<SG::Node> crowdedScene(int systems)
{
    Core::Ref<SG::Node> root = namedNode<SG::Group>("crowd");
    for (int i = 0; i < systems; ++i) {
        auto emitter = namedNode<SG::BubbleEmitter>("bubbles " + std::to_string(i));
        emitter->getProps().accumulator = 1e30f;
        auto particles = namedNode<SG::Particles>("system " + std::to_string(i));
        particles->addEmitter(emitter);
        root->addChild(emitter);
        root->addChild(particles);
    }
    return root;
}

// Steps the tree rooted at `root` for `frames` frames, time advancing by `dt` each.
inline void stepFrames(SG::Node& root, int frames, float dt, float& time)
{
    for (int i = 0; i < frames; ++i) {
        time += dt;
        root.updateTree(time);
    }
}

} // namespace SGFixtures
