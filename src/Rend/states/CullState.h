// CullState: face culling and two-sided lighting. Fields: two-sided flag (default off),
// cull face (cull face table index, default GL_BACK), front face (front face table index,
// default GL_CCW). Enabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class CullState : public State {
public:
    CullState() : State(Cull) { setEnabled(true); }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool isTwoSided() const { return twoSided; }
    void setTwoSided(bool on) { twoSided = on; }
    int32_t getCullFace() const { return cullFace; }
    void setCullFace(int32_t index) { cullFace = index; }
    int32_t getFrontFace() const { return frontFace; }
    void setFrontFace(int32_t index) { frontFace = index; }

private:
    bool twoSided = false;
    int32_t cullFace = 0;
    int32_t frontFace = 1;
};

using CullStateCreator = Core::CreatorOf<CullState>;

} // namespace Rend
