// SampleShow: the content of the sample show: procedural images, the DejaVu Sans font,
// GLSL programs, the 3D scenes (SampleScenes), the renderer resource, 30 s of synthesised
// music and the effects track, handed to a ShowWriter. Each scene of the track is one
// function in SampleShow.cpp; adding a scene is adding one function and one line to the
// scene table there.
#pragma once

#include "show/ShowWriter.h"

#include <string>

namespace Show {

struct SampleShowDesc {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string glslFolder; // the GLSL programs; empty: tools/shows/glsl of this source tree
};

void writeSampleShow(ShowWriter& writer, const SampleShowDesc& desc);

} // namespace Show
