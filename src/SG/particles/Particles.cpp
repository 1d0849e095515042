/*
 * Runs a particle system: operators and emitters work on one shared particle array, which is
 * sorted and handed to the renderer on each draw. read stores only the names of emitters and
 * operators, and resolve has to follow with a root node to turn them into nodes. An update applies
 * the operators, advances the particles, then spawns new ones, growing a box on the way that
 * becomes the bounding sphere. Storage is claimed from ParticleBudget: room_ counts the places
 * granted to this system, and the destructor returns them.
 */
#include "SG/particles/Particles.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshCopy.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleClock.h"
#include "SG/particles/ParticleDepth.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

void readNames(std::istream& in, std::vector<std::string>& names, const char* what)
{
    names.clear();
    const uint32_t count = Core::readU32(in);
    // Comes before the reserve, since the count is taken from the stream and sizes an allocation.
    Core::checkCount(in, count, 1, what);
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        names.push_back(Core::readString(in));
}

template <class T>
void writeNames(std::ostream& out, const std::vector<Core::Ref<T>>& nodes)
{
    Core::writeU32(out, static_cast<uint32_t>(nodes.size()));
    for (const Core::Ref<T>& node : nodes)
        Core::writeString(out, node->getName());
}

// Adds, through add, the nodes below the root that carry the names and are of class T, in
// name order, while the list holds fewer than Particles::kMaxListEntries.
template <class T, class List, class Add>
void resolveNames(const Core::Ref<Core::Node>& root, const std::vector<std::string>& names, const List& list,
                  Add add)
{
    if (!root)
        return;
    for (const std::string& name : names) {
        // list is the very vector that add extends, so its size is read again for each name.
        if (list.size() >= Particles::kMaxListEntries)
            return;
        const Core::Ref<Core::Node> node = root->findNode(name);
        if (T* typed = dynamic_cast<T*>(node.get()))
            add(Core::Ref<T>(typed));
    }
}

void extendBox(const Math::Vector3& p, Math::Vector3& boxMin, Math::Vector3& boxMax)
{
    // The else relies on min not exceeding max, so the box has to start from a real point. A NaN
    // coordinate fails both tests and leaves the box alone.
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] < boxMin[axis])
            boxMin[axis] = p[axis];
        else if (p[axis] > boxMax[axis])
            boxMax[axis] = p[axis];
    }
}

} // namespace

Particles::Particles()
{
    setDrawable(true);
    setTransparent();
}

Particles::~Particles()
{
    ParticleBudget::giveBack(room_);
}

void Particles::resolve(const Core::Ref<Core::Node>& root)
{
    resolveNames<ParticleEmitter>(root, emitterNames_, emitters_,
                                  [this](const Core::Ref<ParticleEmitter>& emitter) { addEmitter(emitter); });
    // Cleared so that a second resolve does not add the same nodes again.
    emitterNames_.clear();
    resolveNames<ParticleOperator>(root, operatorNames_, operators_,
                                   [this](const Core::Ref<ParticleOperator>& op) { addOperator(op); });
    operatorNames_.clear();
}

double Particles::operatorUpdatesPerParticle() const
{
    double updates = 0;
    for (const Core::Ref<ParticleOperator>& op : operators_)
        updates += op->updatesPerParticle();
    return updates;
}

void Particles::addEmitter(const Core::Ref<ParticleEmitter>& emitter)
{
    if (emitter)
        emitters_.push_back(emitter);
}

void Particles::addOperator(const Core::Ref<ParticleOperator>& op)
{
    if (!op)
        return;
    // A ForceToVelocity goes to the back and any other operator to the front, so it runs after all
    // the others. Those run in reverse order of adding: the one added last comes first.
    if (dynamic_cast<ForceToVelocity*>(op.get()))
        operators_.push_back(op);
    else
        operators_.insert(operators_.begin(), op);
}

void Particles::update(float)
{
    // The step comes from particleFrameTime; the argument is ignored.
    const float dt = particleFrameTime();
    for (const Core::Ref<ParticleOperator>& op : operators_)
        op->apply(particles_, dt);

    Math::Vector3 boxMin, boxMax;
    if (!particles_.empty())
        boxMin = boxMax = particles_.front().position;
    // Recycling happens inside advance, so the size is read on every turn.
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& particle = particles_[i];
        if (particle.emitter)
            particle.emitter->advance(particle, dt);
        // Taken after the advance, so the box covers this frame's positions, and also for a
        // particle without an emitter, which is not advanced.
        extendBox(particle.position, boxMin, boxMax);
    }
    // One allowance for all emitters, used up in list order: what an early one takes is missing
    // for those after it.
    size_t allowed = kMaxSpawnPerFrame;
    for (const Core::Ref<ParticleEmitter>& emitter : emitters_)
        spawn(*emitter, boxMin, boxMax, allowed);

    // The radius is half the box's diagonal: a box from (0, 0, 0) to (2, 4, 4) gives centre (1, 2,
    // 2) and radius 3.
    setBoundingSphere(Vis::BoundingSphere(boxMin + (boxMax - boxMin) * 0.5f, boxMin.distance(boxMax) * 0.5f));
}

void Particles::spawn(ParticleEmitter& emitter, Math::Vector3& boxMin, Math::Vector3& boxMax, size_t& allowed)
{
    if (!emitter.canEmit())
        return;
    // Counted up front: initParticle's own "credit -= 1" leaves a credit of 2^24 or more
    // unchanged, and an emitter that cannot place a particle need not spend anything.
    float& credit = emitter.getProps().accumulator;
    const float whole = std::floor(credit);
    const float fraction = credit - whole;
    // Places already granted but unused, tested first because the unsigned subtraction would wrap.
    // With room_ 100, 90 particles and 50 left in the budget, 60 can be spawned if allowed
    // permits.
    const size_t spare = room_ > particles_.size() ? room_ - particles_.size() : 0;
    const size_t room = std::min(spare + ParticleBudget::left(), allowed);
    // Compared as doubles before the cast, since converting a float too large for size_t is
    // undefined.
    const size_t count = double(whole) < double(room) ? static_cast<size_t>(whole) : room;
    allowed -= count;
    for (size_t i = 0; i < count; ++i) {
        Particle particle;
        if (!emitter.initParticle(particle))
            break; // none can be placed this frame
        // The granted places are full, so room is asked for this particle and the rest of the
        // batch.
        if (particles_.size() == room_)
            takeRoom(count - i);
        particles_.push_back(particle);
        extendBox(particle.position, boxMin, boxMax);
    }
    // Replaces whatever initParticle left there. A credit of 10.5 with room for 4 spawns at most 4
    // and keeps 0.5; the other whole units are dropped, not carried over.
    credit = fraction;
}

void Particles::takeRoom(size_t wanted)
{
    // Doubling keeps a slowly growing population from copying itself every frame; a
    // large spawn takes all it needs at once.
    room_ += ParticleBudget::take(std::max({kReserved, room_, wanted}));
    // room_ grew by what take returned, not by what was asked; the + 1 provides storage for the
    // coming push_back even if that was 0.
    particles_.reserve(std::max(room_, particles_.size() + 1));
}

void Particles::sortByDepth(const Math::Plane& nearPlane)
{
    for (Particle& particle : particles_)
        particle.depth = Math::dot(nearPlane, particle.position);
    // Farthest first, so that nearer particles blend over those behind them. The array itself is
    // reordered, so an index to a particle does not stay valid across a draw.
    std::sort(particles_.begin(), particles_.end(),
              [](const Particle& a, const Particle& b) { return fartherThan(a.depth, b.depth); });
}

Core::FrameCost Particles::meshDrawCost(double particles) const
{
    if (!mesh_)
        return {};
    // The cost of one copy times the particles, with those beyond kMaxMeshParticles left
    // uncounted.
    return meshCopyCost(*mesh_) * std::min(double(kMaxMeshParticles), particles);
}

void Particles::draw(Rend::Renderer* renderer)
{
    if (!renderer)
        return;
    sortByDepth(renderer->getFrustum().getPlane(Vis::Frustum::Near));
    renderer->drawParticles(this);
}

void Particles::read(std::istream& in)
{
    Node::read(in);
    shader_ = Rend::ShaderLibrary::instance().findShader(Core::readString(in));
    mesh_ = MeshLibrary::instance().find(Core::readString(in));
    emitters_.clear();
    readNames(in, emitterNames_, "particle emitter names");
    operators_.clear();
    readNames(in, operatorNames_, "particle operator names");
}

void Particles::write(std::ostream& out)
{
    Node::write(out);
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    // The names come from the resolved nodes, not from the lists that read fills, so a system has
    // to be resolved before it is written.
    writeNames(out, emitters_);
    writeNames(out, operators_);
}

} // namespace SG
