// LightingBracket: switches GL lighting off around an unlit scene node while scene lights
// are on (the renderer's light-slot mask is not 0), and back on when it goes out of scope.
#pragma once

#include "SG/core/Node.h"

#include <GL/glew.h>

#include <cstdint>

namespace Rend {

class LightingBracket {
public:
    LightingBracket(const SG::Node& node, uint32_t lightSlotBits) : switchedOff_(!node.isLit() && lightSlotBits != 0)
    {
        if (switchedOff_)
            glDisable(GL_LIGHTING);
    }
    ~LightingBracket()
    {
        if (switchedOff_)
            glEnable(GL_LIGHTING);
    }
    LightingBracket(const LightingBracket&) = delete;
    LightingBracket& operator=(const LightingBracket&) = delete;

private:
    bool switchedOff_;
};

} // namespace Rend
