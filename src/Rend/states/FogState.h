// FogState: fixed-function fog. Fields in stream order: start (0), end (1), density (1),
// colour (0, 0, 0, 1), mode (fog mode table index, default GL_LINEAR) and hint (fog hint
// table index, default GL_NICEST). Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Vector4.h"
#include "Rend/states/State.h"

namespace Rend {

class FogState : public State {
public:
    FogState() : State(Fog) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    float getStart() const { return start; }
    void setStart(float value) { start = value; }
    float getEnd() const { return end; }
    void setEnd(float value) { end = value; }
    float getDensity() const { return density; }
    void setDensity(float value) { density = value; }
    const Math::Vector4& getColor() const { return color; }
    void setColor(const Math::Vector4& value) { color = value; }
    int32_t getMode() const { return mode; }
    void setMode(int32_t index) { mode = index; }
    int32_t getHint() const { return hint; }
    void setHint(int32_t index) { hint = index; }

private:
    float start = 0;
    float end = 1;
    float density = 1;
    Math::Vector4 color{0, 0, 0, 1};
    int32_t mode = 0;
    int32_t hint = 1;
};

using FogStateCreator = Core::CreatorOf<FogState>;

} // namespace Rend
