// SG::ParticleBudget: the particle storage of every particle system in the program, the
// scenes that are loaded, counted together. A cap per system bounds nothing, as a scene
// file may hold any number of systems; so each system takes the room it reserves from
// this one budget, and gives it back when it dies. Room is counted, not only live
// particles, so the budget bounds memory: kParticles records in all.
//
// Single-threaded, as the scene passes that spawn particles.
#pragma once

#include <cstddef>

namespace SG {

class ParticleBudget {
public:
    // 2^20 records of about 100 bytes: a hostile file's first update spawns them well
    // within a second and holds about 100 MB (150 MB while the last growth copies).
    static constexpr size_t kParticles = size_t(1) << 20;

    // Up to `wanted` records of room, as much as is left.
    static size_t take(size_t wanted);
    static void giveBack(size_t count);
    static size_t left();
};

} // namespace SG
