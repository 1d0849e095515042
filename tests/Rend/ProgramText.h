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

// What the show's programs weigh on llvmpipe, timed on a quiet machine: 1 to 3 plain
// pixels. Fixtures give it to them rather than time them as they compile: one timing on a
// busy machine can come out a hundred times too high, which puts a frame that is near the
// fill budget past it.
constexpr double kShowProgramWeight = 3;

namespace detail {

inline Core::Ref<Rend::GLSLProgram> loadProgram(const std::string& name, const std::string& text,
                                                const Core::Ref<Rend::GLSLProgram>& program)
{
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName(name);
    resource->setData(text.data(), static_cast<uint32_t>(text.size()));
    program->setName(name);
    program->loadFromResource(resource);
    return program;
}

} // namespace detail

// The resource and the program both carry the name. The program is timed for its weight.
inline Core::Ref<Rend::GLSLProgram> programFromText(const std::string& name, const std::string& text)
{
    return detail::loadProgram(name, text, Core::Ref<Rend::GLSLProgram>(new Rend::GLSLProgram));
}

// The same with its weight given (Program::setWeight): it is not timed.
inline Core::Ref<Rend::GLSLProgram> programFromText(const std::string& name, const std::string& text, double weight)
{
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    program->setWeight(weight);
    return detail::loadProgram(name, text, program);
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
