// AlphaState: the alpha test. Fields: compare function (alpha compare table index,
// default 7 = GL_ALWAYS) and reference value (default 0). Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class AlphaState : public State {
public:
    AlphaState() : State(Alpha) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getFunction() const { return function; }
    void setFunction(int32_t index) { function = index; }
    float getReference() const { return reference; }
    void setReference(float value) { reference = value; }

private:
    int32_t function = 7;
    float reference = 0;
};

using AlphaStateCreator = Core::CreatorOf<AlphaState>;

} // namespace Rend
