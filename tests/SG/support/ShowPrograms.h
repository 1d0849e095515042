// Programs of the show (tools/shows/glsl), compiled (given RendTest::kShowProgramWeight) and
// put in the renderer's program list under their file names, and taken out again. Programs of those names already in the list
// (another test's show) are set aside meanwhile and put back.
#pragma once

#include "Rend/programs/GLSLProgram.h"
#include "Rend/ProgramText.h"
#include "Rend/Renderer.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace SGFixtures {

class ShowPrograms {
public:
    // Added in the order given (a program may take an earlier one's vertex program);
    // without `load`, the list just holds none of them while this lives.
    ShowPrograms(Rend::Renderer& renderer, std::initializer_list<const char*> files, bool load = true)
        : renderer_(renderer)
    {
        for (const char* file : files)
            while (Core::Ref<Rend::Program> program = renderer_.findProgram(file)) {
                renderer_.removeProgram(program);
                setAside_.push_back(program);
            }
        if (load)
            for (const char* file : files)
                add(file);
    }
    ~ShowPrograms()
    {
        for (const Core::Ref<Rend::Program>& program : programs_)
            renderer_.removeProgram(program);
        for (const Core::Ref<Rend::Program>& program : setAside_)
            renderer_.addProgram(program);
    }
    ShowPrograms(const ShowPrograms&) = delete;
    ShowPrograms& operator=(const ShowPrograms&) = delete;

private:
    void add(const std::string& file)
    {
        const std::string text = RendTest::showProgramText(file);
        if (text.empty())
            throw std::runtime_error("no program text " + file);
        Core::Ref<Rend::GLSLProgram> program = RendTest::programFromText(file, text, RendTest::kShowProgramWeight);
        renderer_.addProgram(program);
        programs_.push_back(program);
    }

    Rend::Renderer& renderer_;
    std::vector<Core::Ref<Rend::Program>> programs_;
    std::vector<Core::Ref<Rend::Program>> setAside_;
};

} // namespace SGFixtures
