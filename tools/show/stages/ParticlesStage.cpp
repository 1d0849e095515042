// A fountain of blue glowing drops arcs up and splashes on a pale stone floor, two columns
// of sparks spiral up in vortices, fed by the kick, and a second fountain throws small
// golden cubes that bounce on the floor, while the view circles the whole.
#include "show/stages/StageParts.h"
#include "show/stages/Stages.h"

#include "show/Images.h"
#include "show/TrackParts.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/particles/emitters/FireEmitter.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/Particles.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/operators/ReflectionPlane.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/operators/VortexForce.h"

#include <initializer_list>
#include <string>

namespace Show {

namespace {

// Builds a scene in which emitters spawn particles, operators move them and particle systems draw
// them, with all three added as nodes under one root. The helpers each configure a single node;
// the stage function first hands its shaders and meshes to the writer, then creates the nodes and
// links emitters and operators to their systems. This height ties together the drawn slab, the
// reflection plane and the emitters, while the lamp and vortex heights are written out and do not
// follow it.
constexpr float kFloorY = -2.0f;

// Launched up from the floor along `wind`, spread by the turbulence, recycled.
Core::Ref<SG::SmokeEmitter> fountain(const std::string& name, const Math::Vector3& at, const Math::Vector3& wind,
                                     float rate, float size, const Math::Vector4& colour)
{
    auto emitter = named<SG::SmokeEmitter>(name);
    emitter->setPosition(at);
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.spawnRate = rate;
    props.wind = wind;
    props.turbulence = 2.8f;
    // The pairs are a base and a spread. At a decay of 0.35 a second, a drop with the base 2.4 s
    // has used 0.84 of its life of 1 when its time runs out.
    props.timeLeft = {2.4f, 0.4f};
    props.life = {1, 0};
    props.lifeDecay = 0.35f;
    props.size = {size, size * 0.5f};
    props.sizeChange = 0;
    props.colour = colour;
    props.colourVariation = {0.2f, 0.2f, 0.1f, 0};
    return emitter;
}

// Rising sparks whose rate follows the kick (the controller also holds their colour and wind).
Core::Ref<SG::FireEmitter> sparks(const std::string& name, const Math::Vector3& at)
{
    auto emitter = named<SG::FireEmitter>(name);
    emitter->setPosition(at);
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.turbulence = 1.6f;
    props.timeLeft = {1.8f, 0.6f};
    props.life = {1, 0};
    props.lifeDecay = 0.5f;
    props.size = {0.07f, 0.04f};
    props.sizeChange = 0.03f;
    props.colourVariation = {0, 0.3f, 0.1f, 0};
    // The props above set no spawn rate, colour or wind; these three variables supply them, found
    // by name on the controller.
    Core::Ref<SG::ParticleEmitterController> feed(new SG::ParticleEmitterController);
    auto rate = variable<Core::FloatVariable>(*feed, "Spawn Rate");
    // The resting rate, to which the kick adds up to 400, so the stream swings between about 90
    // and 490.
    rate->setValue(90);
    rate->setFunction(spectrumBand(kKickBand, 400, 2));
    variable<Core::Vector4Variable>(*feed, "Color")->setValue({1, 0.45f, 0.12f, 1});
    variable<Core::Vector3Variable>(*feed, "Wind Direction")->setValue({-0.4f, 1.6f, -0.4f});
    emitter->addController(feed);
    return emitter;
}

// Op must offer setPosition, which is why the force-to-velocity step, given no position, is made
// with named directly.
template <class Op>
Core::Ref<Op> placed(const std::string& name, const Math::Vector3& at)
{
    auto op = named<Op>(name);
    op->setPosition(at);
    return op;
}

} // namespace

Core::Ref<SG::Scene> makeParticlesStage(StageKit& kit)
{
    ShowWriter& writer = kit.writer;
    const Core::Ref<Rend::Shader> glowShader = addGlow(writer, "particles glow");
    // Cool pale flagstones, fine enough in cells for the embers' light to pool among them.
    writer.addImage("particles floor.png", tiles(128));
    // The material names here are repeated in the mesh calls below, so a rename has to change
    // both. Shaders go in first so that the meshes can find them.
    writer.addShader(litMaterial("particles floor", {0.75f, 0.8f, 1, 1}, "particles floor.png"));
    writer.addShader(litMaterial("particles cube", {1, 0.75f, 0.25f, 1}));
    writer.addMesh("particles floor.msh", floorSlabMsh(kFloorY, 6, "particles floor", 24, 6), 0);
    writer.addMesh("particles cube.msh", mshBytes(*boxMesh({0, 0, 0}, {1, 1, 1}, 1, "particles cube")), 0);

    Core::Ref<SG::Scene> scene = emptyScene("particles");
    SG::Node& root = *scene->getRoot();
    root.addChild(sunLight("particles sun", {3, 6, 4}, {0.9f, 0.85f, 0.8f, 1}));
    auto embers = named<SG::PointLight>("particles embers");
    embers->setPosition({0, -1.2f, 0});
    embers->setDiffuse({1, 0.5f, 0.2f, 1});
    // Light falls off as 1 / (0.4 + 0.3 d): about 1.6 on the floor 0.8 below the lamp, 1 at a
    // distance of 2, and 0.45 at 6.
    embers->setAttenuation(0.4f, 0.3f, 0);
    root.addChild(embers);
    root.addChild(model("particles floor", "particles floor.msh"));

    // Emitters and operators come before the systems, so each frame's spawn is drawn in it.
    auto drops = fountain("particles fountain", {0, kFloorY + 0.05f, 0}, {-1.9f, 7, -1.9f}, 300, 0.08f,
                          {0.45f, 0.75f, 1, 1});
    // The gold is set in the cube mesh's material, not in this white.
    auto cubes = fountain("particles cube fountain", {-1.5f, kFloorY + 0.05f, -2.5f}, {-0.3f, 6, 0.3f}, 14, 0.07f,
                          {1, 1, 1, 1});
    auto leftSparks = sparks("particles left sparks", {-2.4f, kFloorY, 0.2f});
    auto rightSparks = sparks("particles right sparks", {2.6f, kFloorY, -0.6f});
    // With its centre 198 below the floor, the force is almost parallel over the stage: 6 units
    // out it leans by 6/198, under two degrees.
    auto gravity = placed<SG::RadialForce>("particles gravity", {0, -200, 0});
    // That gives a reach of 400, well past the 198 to the floor; a radius of 14 would reach only
    // 196 and miss it.
    gravity->radius = 20; // the field reaches radius squared
    gravity->strength = -60;
    auto floor = placed<SG::ReflectionPlane>("particles floor plane", {0, kFloorY, 0});
    floor->response = 75;
    // Each vortex shares x and z with its spark emitter, so the two must be moved together.
    auto leftSwirl = placed<SG::VortexForce>("particles left vortex", {-2.4f, -0.5f, 0.2f});
    auto rightSwirl = placed<SG::VortexForce>("particles right vortex", {2.6f, -0.5f, -0.6f});
    for (SG::VortexForce* swirl : {leftSwirl.get(), rightSwirl.get()}) {
        swirl->radius = 3;
        swirl->angularSpeed = 5;
        swirl->exponent = 0.3f;
    }
    auto toVelocity = named<SG::ForceToVelocity>("particles to velocity");
    // The element type is spelled out because a braced list of differing Ref types cannot be
    // deduced.
    for (const Core::Ref<SG::Node>& node : std::initializer_list<Core::Ref<SG::Node>>{
             drops, cubes, leftSparks, rightSparks, gravity, floor, leftSwirl, rightSwirl, toVelocity})
        root.addChild(node);

    auto water = named<SG::Particles>("particles water");
    auto fire = named<SG::Particles>("particles fire");
    auto dice = named<SG::Particles>("particles dice");
    water->addEmitter(drops);
    // Water and dice share these same operator objects, so tuning one changes both fountains. The
    // conversion to velocity goes last, after gravity has added its force.
    for (auto op : {Core::Ref<SG::ParticleOperator>(gravity), Core::Ref<SG::ParticleOperator>(floor),
                    Core::Ref<SG::ParticleOperator>(toVelocity)}) {
        water->addOperator(op);
        dice->addOperator(op);
    }
    fire->addEmitter(leftSparks);
    fire->addEmitter(rightSparks);
    // Fire gets only the vortices, so gravity and the floor plane do not act on the sparks.
    fire->addOperator(leftSwirl);
    fire->addOperator(rightSwirl);
    dice->addEmitter(cubes);
    // Dice stay out of this loop because they are drawn as lit cube meshes, not with the unlit
    // glow shader.
    for (SG::Particles* system : {water.get(), fire.get()}) {
        system->setShader(glowShader);
        system->setLit(false);
        root.addChild(Core::Ref<SG::Node>(system));
    }
    // Looks the mesh up by the name passed to addMesh, so that call has to come earlier.
    dice->setMesh(SG::MeshLibrary::instance().find("particles cube.msh"));
    root.addChild(dice);

    // The angle starts at 0.3 radians and grows by 0.35 a second, a full circle in about 18 s.
    orbitCamera(*scene, "particles orbit", "time * 0.35 + 0.3", "particles camera", {0, 0.6f, 6.2f}, {0, -0.7f, 0}, 55);
    return scene;
}

} // namespace Show
