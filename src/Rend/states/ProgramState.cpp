/*
 * Stores a program by name and looks it up again on reading, so the current renderer must already
 * hold its programs by then.
 */
#include "Rend/states/ProgramState.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"

namespace Rend {

void ProgramState::read(std::istream& in)
{
    State::read(in);
    const std::string name = Core::readString(in);
    program = name.empty() || !currentRenderer ? nullptr : currentRenderer->findProgram(name);
}

void ProgramState::write(std::ostream& out)
{
    State::write(out);
    Core::writeString(out, program ? program->getName() : std::string());
}

} // namespace Rend
