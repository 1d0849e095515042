// SG::ProjectiveLight: a light that projects along its node's axis over a range and an
// angle (degrees). It takes a light unit but lights nothing through it. The setters keep
// range ≥ 0 and angle in 1 … 180; values read from a stream stand as they are.
//
// Stream part: the light part, then range and angle (f32).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/light/Light.h"

namespace SG {

class ProjectiveLight : public Light {
public:
    void setRange(float range);
    float getRange() const { return range_; }
    void setAngle(float degrees);
    float getAngle() const { return angle_; }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float range_ = 256;
    float angle_ = 45;
};

using ProjectiveLightCreator = Core::CreatorOf<ProjectiveLight>;

} // namespace SG
