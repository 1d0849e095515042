// IntegerVariable: an int32 parameter; an envelope's value is floored into the stored
// value, and the result after the function is floored again. Evaluates into an IntegerValue.
#pragma once

#include "Core/variables/AnimatedVariable.h"
#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"

#include <cstdint>

namespace Core {

class IntegerVariable : public AnimatedVariable<Math::Envelope, 1> {
public:
    void setValue(int32_t value)
    {
        value_ = value;
        notifyOwner();
    }
    int32_t getValue() const { return value_; }

    void evaluate(float time, Value* out) override;
    // The envelope's range floored, through the function, floored again.
    double reach(float from, float to) const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    int32_t value_ = 0;
};

using IntegerVariableCreator = CreatorOf<IntegerVariable>;

} // namespace Core
