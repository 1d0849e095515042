// SampleShow: the content of the sample show: procedural images, the DejaVu Sans font,
// GLSL programs, the 3D scenes (SampleScenes and the stages), the renderer resource, the
// synthesised music and the effects track, handed to a ShowWriter. Each scene of the track is one
// function in SampleShow.cpp; adding a scene is adding one function and one line to the
// scene table there.
#pragma once

#include "show/ShowWriter.h"
#include "show/stages/Stages.h"

#include <string>

namespace Show {

// The show's timeline in seconds: the 2D parts, then the 3D stages one after another from
// kStagesStartSec, then the finale; the track ends a little before the music so the clock
// gets there.
constexpr float kStagesStartSec = 28.0f;
constexpr float kFinaleStartSec = kStagesStartSec + kStageCount * kStageSeconds;
constexpr float kShowEndSec = kFinaleStartSec + 3.75f;
constexpr double kMusicSeconds = kShowEndSec + 0.25;

// When the stage of that index starts.
constexpr float stageStartSec(size_t index)
{
    return kStagesStartSec + index * kStageSeconds;
}

struct SampleShowDesc {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string glslFolder; // the GLSL programs; empty: tools/shows/glsl of this source tree
};

void writeSampleShow(ShowWriter& writer, const SampleShowDesc& desc);

} // namespace Show
