// SG::Particle: one particle of a particle system, held by value in the system's vector
// and shared by its emitters, operators and the drawing code. Positions are world
// coordinates. A particle is alive while timeLeft > 0; dead ones keep their slot until
// their emitter recycles them.
#pragma once

#include "Math/Vector3.h"
#include "Math/Vector4.h"

namespace SG {

class ParticleEmitter;

struct Particle {
    ParticleEmitter* emitter = nullptr; // advances the particle; not owned
    float life = 1;                     // fade factor; negative kills
    float mass = 1;
    float inverseMass = 1;
    float size = 1; // half the quad's edge, or the mesh copy's scale; negative kills
    float timeLeft = 0;
    float pathTime = 0; // the initial timeLeft, or the time along a spline emitter's path
    Math::Vector3 position;
    Math::Vector3 previousPosition;
    Math::Vector3 velocity;
    Math::Vector3 force; // gathered by the operators, cleared by every advance
    Math::Vector4 colour{255, 255, 255, 255};
    float depth = 0; // distance to the near plane, written before drawing

    bool isAlive() const { return timeLeft > 0; }
};

} // namespace SG
