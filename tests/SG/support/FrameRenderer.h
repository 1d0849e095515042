// A windowless renderer whose frame time the test sets: the particle simulation steps
// by it. Constructing it makes it the current renderer.
#pragma once

#include "Rend/NoWindowRenderer.h"

namespace SGFixtures {

class FrameRenderer : public RendTest::NoWindowRenderer {
public:
    explicit FrameRenderer(double frameTime = 0) : frameTime_(frameTime) {}
    double getFrameTime() const override { return frameTime_; }
    void setFrameTime(double frameTime) { frameTime_ = frameTime; }

private:
    double frameTime_;
};

} // namespace SGFixtures
