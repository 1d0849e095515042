// SEL: a time function given by a small arithmetic expression over the time, stored as
// its text and compiled once when the text is set or read (see Core/sel/SELProgram.h).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Function.h"
#include "Core/sel/SELProgram.h"

#include <string>

namespace Core {

class SEL : public Function {
public:
    // Compiles the text. An empty text changes nothing. On a syntax error the previous
    // text and program stay in force and the std::runtime_error propagates.
    void setSource(const std::string& text);
    const std::string& getSource() const { return source_; }

    // Instructions one element update pays for (calibrated in Release by bench_params: a
    // stack step or a call to the maths library each).
    static constexpr double kInstructionsPerUpdate = 1;

    float evaluate(float time) override { return program_.evaluate(time); } // 0 before any text
    Range range(float from, float to) const override; // see Core/sel/SELRange.h
    // One update and the program's instructions in updates.
    FrameCost evaluationCost() const override;

    void read(std::istream& in) override;  // combine mode, text; compiles it
    void write(std::ostream& out) override;

private:
    std::string source_;
    SELProgram program_;
};

using SELCreator = CreatorOf<SEL>;

} // namespace Core
