// StencilState: the stencil test. Fields in stream order: function (depth/stencil compare
// table index, default GL_NEVER), reference, mask, a stored-only write mask, then the
// fail, depth-fail and pass operations (stencil op table indices, default GL_KEEP).
// Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class StencilState : public State {
public:
    StencilState() : State(Stencil) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getFunction() const { return function; }
    void setFunction(int32_t index) { function = index; }
    int32_t getReference() const { return reference; }
    void setReference(int32_t value) { reference = value; }
    int32_t getMask() const { return mask; }
    void setMask(int32_t value) { mask = value; }
    int32_t getWriteMask() const { return writeMask; }
    void setWriteMask(int32_t value) { writeMask = value; }
    int32_t getFailOperation() const { return failOperation; }
    void setFailOperation(int32_t index) { failOperation = index; }
    int32_t getDepthFailOperation() const { return depthFailOperation; }
    void setDepthFailOperation(int32_t index) { depthFailOperation = index; }
    int32_t getPassOperation() const { return passOperation; }
    void setPassOperation(int32_t index) { passOperation = index; }

private:
    int32_t function = 0;
    int32_t reference = 0;
    int32_t mask = 0;
    int32_t writeMask = 0; // kept for the stored format, never applied
    int32_t failOperation = 0;
    int32_t depthFailOperation = 0;
    int32_t passOperation = 0;
};

using StencilStateCreator = Core::CreatorOf<StencilState>;

} // namespace Rend
