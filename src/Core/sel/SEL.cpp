/*
 * Keeps an expression's text and compiled program in step: stream reading also goes through
 * setSource, and cost and range come from the program.
 */
#include "Core/sel/SEL.h"

#include "Core/sel/SELRange.h"
#include "Core/stream/Stream.h"

namespace Core {

void SEL::setSource(const std::string& text)
{
    if (text.empty())
        return;
    program_ = SELProgram::compile(text); // throws before anything changes
    source_ = text;
}

FrameCost SEL::evaluationCost() const
{
    FrameCost cost;
    // "time+1" compiles to Time, AddImm and End: 1 + 3 / 1 = 4 updates.
    cost.updates = 1 + double(program_.instructionCount()) / kInstructionsPerUpdate;
    return cost;
}

Range SEL::range(float from, float to) const
{
    return SELRange::of(program_.code(), from, to);
}

void SEL::read(std::istream& in)
{
    Function::read(in);
    const std::string source = readString(in);
    checkRead(in);
    setSource(source);
}

void SEL::write(std::ostream& out)
{
    Function::write(out);
    writeString(out, source_);
}

} // namespace Core
