// GLSL programs for the tests and benchmarks: a program loaded from text under a name, the
// text of a program of a chosen per-pixel work, and, where PLAYER_SHOW_GLSL_DIR names the show's program folder, one of its files read
// by name. Needs no window until the program is bound.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Rend/programs/GLSLProgram.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#ifdef PLAYER_SHOW_GLSL_DIR
#include <fstream>
#include <sstream>
#endif

namespace RendTest {

// The resource and the program both carry the name.
inline Core::Ref<Rend::GLSLProgram> programFromText(const std::string& name, const std::string& text)
{
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName(name);
    resource->setData(text.data(), static_cast<uint32_t>(text.size()));
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    program->setName(name);
    program->loadFromResource(resource);
    return program;
}

// A program whose fragments read each of the samplers and sum them, then fold the sum's red
// `steps` times in a loop, `folds` times a step: a pixel's work grows with steps x folds.
inline std::string foldingProgramText(int steps, int folds, std::initializer_list<const char*> samplers)
{
    std::string declared, read = "vec4(0.0)";
    for (const char* sampler : samplers) {
        declared += std::string("uniform sampler2D ") + sampler + ";\n";
        read += std::string(" + texture2D(") + sampler + ", gl_TexCoord[0].xy)";
    }
    std::string fold;
    for (int i = 0; i < folds; ++i)
        fold += "        a = fract(a * 1.37 + 0.11);\n";
    return "#vertexprogram\n"
           "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n"
           "#fragmentprogram\n" +
           declared + "void main() {\n    vec4 c = " + read + ";\n    float a = c.r;\n    for (int i = 0; i < " +
           std::to_string(steps) + "; ++i) {\n" + fold + "    }\n    gl_FragColor = vec4(a, c.gba);\n}\n";
}

#ifdef PLAYER_SHOW_GLSL_DIR
// The text of the show's program file; empty when there is none.
inline std::string showProgramText(const std::string& file)
{
    std::ifstream in(std::string(PLAYER_SHOW_GLSL_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

} // namespace RendTest
