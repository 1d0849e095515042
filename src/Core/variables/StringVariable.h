// StringVariable: a string parameter (a texture or font name, a text). Not animated:
// evaluation copies the stored string into a StringValue whatever the time.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Variable.h"

#include <string>

namespace Core {

class StringVariable : public Variable {
public:
    void setValue(const std::string& value)
    {
        value_ = value;
        notifyOwner();
    }
    const std::string& getValue() const { return value_; }

    void evaluate(float time, Value* out) override;
    // One update and the copy of the text, an update per whole kBytesPerUpdate bytes.
    FrameCost evaluationCost() const override;
    static constexpr double kBytesPerUpdate = 64;
    void shiftTime(float) override {}
    void scaleTime(float, float) override {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    std::string value_;
};

using StringVariableCreator = CreatorOf<StringVariable>;

} // namespace Core
