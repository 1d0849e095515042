/*
 * Gives the controller three default variables and, on each apply, evaluates them by key and
 * writes the results into the owning emitter's settings. The value members only carry data between
 * evaluate and the settings. The first string given to addVariable has to match the one given to
 * evaluate.
 */
#include "SG/particles/ParticleEmitterController.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/particles/ParticleEmitter.h"

namespace SG {

ParticleEmitterController::ParticleEmitterController()
{
    setName("Emitter");
    Core::Ref<Core::FloatVariable> spawnRate(new Core::FloatVariable());
    addVariable("Spawn Rate", spawnRate, "spawn rate");
    spawnRate->setValue(0.0f);
    Core::Ref<Core::Vector4Variable> colour(new Core::Vector4Variable());
    addVariable("Color", colour, "color");
    colour->setValue({1, 1, 1, 1});
    Core::Ref<Core::Vector3Variable> wind(new Core::Vector3Variable());
    addVariable("Wind Direction", wind, "direction");
    wind->setValue({0, 0, 0});
}

void ParticleEmitterController::apply(float timeSec)
{
    ParticleEmitter* emitter = ownerAs<ParticleEmitter>();
    if (!emitter)
        return;
    // A key missing from the map (or of another kind) leaves its setting as it is.
    ParticleEmitterProps& props = emitter->getProps();
    // Loaded first, so that an evaluate that writes nothing hands back the emitter's own value,
    // not the result of the last apply.
    spawnRate_.setValue(props.spawnRate);
    colour_.setValue(props.colour);
    wind_.setValue(props.wind);
    evaluate("Spawn Rate", timeSec, &spawnRate_);
    props.spawnRate = spawnRate_.getValue();
    evaluate("Color", timeSec, &colour_);
    props.colour = colour_.getValue();
    evaluate("Wind Direction", timeSec, &wind_);
    props.wind = wind_.getValue();
}

} // namespace SG
