// The seven simple mesh deformers' formulas written again in double precision, and a
// deformer made from the same parameters: the oracle of the deformer tests.
#pragma once

#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "SG/core/Controller.h"

#include <array>

namespace DeformOracle {

enum class Kind { Bend, Pole1D, Pole2D, Taper1D, Taper2D, Twist, Vortex };

// Every parameter a deformer of the table may take; each kind reads the ones it has.
struct Params {
    int axis = 1;
    Math::Vector3 center;
    float radius = 0;
    float a = 0; // Angle, Factor or FactorA
    float b = 0; // FactorB
    float direction = 0;     // Bend's turn about z
    Math::Vector3 pull;      // the poles' "Direction"
};

Core::Ref<SG::Controller> makeDeformer(Kind kind, const Params& p);

using D3 = std::array<double, 3>;
inline D3 toD3(const Math::Vector3& v) { return {v.x, v.y, v.z}; }

// Where the formula puts the vertex `in`; false for a vertex it does not write.
bool oracle(Kind kind, const Params& p, const D3& in, D3& out);

} // namespace DeformOracle
