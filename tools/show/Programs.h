// Programs: the GLSL program texts of generated shows, under the file names the GLSL
// effects look them up by ("blur.glsl", "glow.glsl", "pixelate.glsl", "posterize.glsl",
// "tonemapping.glsl"), with the samplers and uniforms those effects set. Text only.
#pragma once

namespace Show {

struct ProgramSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

extern const ProgramSource kPrograms[];
extern const int kProgramCount;

} // namespace Show
