// FloatVariable: a float parameter; an envelope replaces the stored value, a function
// is combined with it. Evaluates into a FloatValue.
#pragma once

#include "Core/variables/AnimatedVariable.h"
#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"

namespace Core {

class FloatVariable : public AnimatedVariable<Math::Envelope, 1> {
public:
    void setValue(float value)
    {
        value_ = value;
        notifyOwner();
    }
    float getValue() const { return value_; } // the envelope's last value once evaluated

    void evaluate(float time, Value* out) override;
    double reach(float from, float to) const override
    {
        const Range value = envelope_ ? envelope_->range(from, to) : Range::of(value_);
        return functionRange(0, value, from, to).magnitude();
    }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float value_ = 0.0f;
};

using FloatVariableCreator = CreatorOf<FloatVariable>;

} // namespace Core
