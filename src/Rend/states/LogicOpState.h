// LogicOpState: the colour logic operation. Field: operation (logic op table index,
// default 1 = GL_SET). Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class LogicOpState : public State {
public:
    LogicOpState() : State(LogicOp) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getOperation() const { return operation; }
    void setOperation(int32_t index) { operation = index; }

private:
    int32_t operation = 1;
};

using LogicOpStateCreator = Core::CreatorOf<LogicOpState>;

} // namespace Rend
