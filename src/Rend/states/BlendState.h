// BlendState: blending. Fields in stream order: a stored-only byte (default 1), the
// separate-alpha flag, source and destination factors (indices into the source and
// destination factor tables, defaults GL_SRC_ALPHA and GL_ONE), the alpha factors used
// when separate (defaults GL_ZERO), the equation (default GL_FUNC_ADD; index 0 leaves the
// equation alone) and a stored-only constant colour. Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Vector4.h"
#include "Rend/states/State.h"

namespace Rend {

class BlendState : public State {
public:
    BlendState() : State(Blend) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    uint8_t getStoredFlag() const { return storedFlag; }
    void setStoredFlag(uint8_t value) { storedFlag = value; }
    bool isSeparate() const { return separate; }
    void setSeparate(bool on) { separate = on; }
    int32_t getSource() const { return source; }
    void setSource(int32_t index) { source = index; }
    int32_t getDestination() const { return destination; }
    void setDestination(int32_t index) { destination = index; }
    int32_t getSourceAlpha() const { return sourceAlpha; }
    void setSourceAlpha(int32_t index) { sourceAlpha = index; }
    int32_t getDestinationAlpha() const { return destinationAlpha; }
    void setDestinationAlpha(int32_t index) { destinationAlpha = index; }
    int32_t getEquation() const { return equation; }
    void setEquation(int32_t index) { equation = index; }
    const Math::Vector4& getConstantColor() const { return constantColor; }
    void setConstantColor(const Math::Vector4& color) { constantColor = color; }

private:
    uint8_t storedFlag = 1; // kept for the stored format, never applied
    bool separate = false;
    int32_t source = 4;
    int32_t destination = 1;
    int32_t sourceAlpha = 0;
    int32_t destinationAlpha = 0;
    int32_t equation = 1;
    Math::Vector4 constantColor{0, 0, 0, 0}; // kept for the stored format, never applied
};

using BlendStateCreator = Core::CreatorOf<BlendState>;

} // namespace Rend
