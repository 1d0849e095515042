// The per-pixel-lighting programs of the show (tools/shows/glsl), in the renderer's program
// list while this lives (ShowPrograms).
#pragma once

#include "SG/support/ShowPrograms.h"

namespace SGFixtures {

class PPLPrograms : public ShowPrograms {
public:
    // In name order: the point and spot programs take the directional one's vertex program.
    // Without `load`, the list just holds none of the three while this lives.
    explicit PPLPrograms(Rend::Renderer& renderer, bool load = true)
        : ShowPrograms(renderer, {"ppl_dirlight.glsl", "ppl_pointlight.glsl", "ppl_spotlight.glsl"}, load)
    {
    }
};

} // namespace SGFixtures
