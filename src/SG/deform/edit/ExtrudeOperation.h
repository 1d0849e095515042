// ExtrudeOperation: one face of an extrude controller's mesh, pushed out along a direction
// by its offset envelope over time.
#pragma once

#include "Core/Ref.h"
#include "Math/Envelope.h"
#include "Math/Vector3.h"
#include "SG/deform/edit/FaceCut.h"

#include <cstdint>

namespace SG {

struct ExtrudeOperation {
    int32_t face = 0;                         // triangle index in the mesh
    FaceCut cut;                              // the face's corners before and after it was cut loose
    Core::Ref<Math::Envelope> offsetEnvelope; // distance along the direction
    Math::Vector3 direction;                  // in the mesh's space
};

} // namespace SG
