// ProgramState: a GLSL program bound while the shader draws. Stream form after the enabled
// byte: the program's name, found in the current renderer's program list while reading
// (null when absent or when there is no renderer). Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Rend/programs/Program.h"
#include "Rend/states/State.h"

namespace Rend {

class ProgramState : public State {
public:
    ProgramState() : State(Program) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override; // an empty name without a program

    const Core::Ref<Rend::Program>& getProgram() const { return program; }
    void setProgram(const Core::Ref<Rend::Program>& newProgram) { program = newProgram; }

private:
    Core::Ref<Rend::Program> program;
};

using ProgramStateCreator = Core::CreatorOf<ProgramState>;

} // namespace Rend
