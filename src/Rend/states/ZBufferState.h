// ZBufferState: the depth test. Fields: depth write flag (default on) and function
// (depth/stencil compare table index, default 1 = GL_LESS). Enabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class ZBufferState : public State {
public:
    ZBufferState() : State(ZBuffer) { setEnabled(true); }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool isDepthWrite() const { return depthWrite; }
    void setDepthWrite(bool on) { depthWrite = on; }
    int32_t getFunction() const { return function; }
    void setFunction(int32_t index) { function = index; }

private:
    bool depthWrite = true;
    int32_t function = 1;
};

using ZBufferStateCreator = Core::CreatorOf<ZBufferState>;

} // namespace Rend
