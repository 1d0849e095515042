// Function: a time function that animates a variable next to its envelope. Its value
// at a time is combined with the variable's value by the combine mode. Concrete
// functions: the periodic, random and spectrum functions (Math) and SEL expressions.
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/stream/Streamable.h"
#include "Core/variables/Range.h"

#include <cstdint>

namespace Core {

class Function : public Streamable {
public:
    enum CombineMode : int32_t { Add = 0, Subtract = 1, Multiply = 2 }; // other codes: ignored

    virtual float evaluate(float time) = 0;
    // What one evaluation costs, in element updates (FrameCost::updates), and the memory
    // the function holds (bytes). One update for a function of a few arithmetic steps.
    virtual FrameCost evaluationCost() const;
    // Every value evaluate can return at the times [from, to] (and, for functions that
    // ignore the time, at any time); unbounded where the function cannot say. Load-time only.
    virtual Range range(float from, float to) const;

    // Evaluates the function at the time (always, so stateful functions advance) and
    // applies it to the value by the combine mode.
    float combine(float value, float time)
    {
        const float f = evaluate(time);
        switch (combineMode_) {
        case Add: return value + f;
        case Subtract: return value - f;
        case Multiply: return value * f;
        default: return value;
        }
    }

    // Every value combine can give at the times [from, to] for a value within `value`.
    Range combined(const Range& value, float from, float to) const;

    void setCombineMode(int32_t mode) { combineMode_ = mode; }
    int32_t getCombineMode() const { return combineMode_; }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // Throws when the stream failed while the function's fields were read.
    void checkRead(std::istream& in) const;

private:
    int32_t combineMode_ = Add;
};

} // namespace Core
