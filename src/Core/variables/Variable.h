// Variable: one named, animatable parameter of a track node or controller. The kinds
// (FloatVariable, IntegerVariable, EnumVariable, StringVariable, the vector variables)
// hold a stored value and evaluate it at a time into a Value of their kind; most can
// be animated by an envelope and time functions (Core/variables/AnimatedVariable.h).
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/Node.h"
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"

#include <cstdint>
#include <string>

namespace Core {

class Value;

class Variable : public Streamable {
public:
    // Writes the value at the time into out when out is of the variable's kind (other
    // kinds are left untouched); out may be null. Envelopes and functions advance anyway.
    virtual void evaluate(float time, Value* out) = 0;
    virtual void shiftTime(float offset) = 0;
    virtual void scaleTime(float origin, float factor) = 0;
    // What one evaluate costs: updates for the envelope lookups and the functions, bytes
    // for what they hold. One update for a stored value.
    virtual FrameCost evaluationCost() const;
    // The largest magnitude the value takes (of any component) at the times [from, to];
    // +infinity where that cannot be bounded. Load-time only.
    virtual double reach(float from, float to) const;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setDescription(const std::string& description) { description_ = description; }
    const std::string& getDescription() const { return description_; }

    void setFlag1(uint8_t flag) { flag1_ = flag; } // streamed; tested by nothing
    uint8_t getFlag1() const { return flag1_; }
    void setNotify(uint8_t notify) { notify_ = notify; }
    uint8_t getNotify() const { return notify_; }
    void setFlag3(uint8_t flag) { flag3_ = flag; } // streamed; tested by nothing
    uint8_t getFlag3() const { return flag3_; }

    // The owner is the node that holds the variable's map (or the node a controller is
    // attached to). The link is a plain back pointer: the owner holds the variable, so a
    // counted link would keep both alive forever. The raw form lets a node name itself in
    // its constructor, before any Ref holds it.
    void setOwner(Node* owner) { owner_ = owner; }
    void setOwner(const Ref<Node>& owner) { owner_ = owner.get(); }
    Ref<Node> getOwner() const { return Ref<Node>(owner_); } // only once a Ref holds the owner

    // With an owner and the notify flag set: the owner's release, then its init, so it
    // rebuilds what it derived from its parameters.
    void notifyOwner();

    // name, description, flag1, notify, flag3; the kinds append their own fields
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // Throws when the stream failed while the variable's fields were read.
    void checkRead(std::istream& in) const;

private:
    Node* owner_ = nullptr;
    std::string name_;
    std::string description_;
    uint8_t flag1_ = 0;
    uint8_t notify_ = 0;
    uint8_t flag3_ = 0;
};

// floor(x) as an int32, saturated at the int32 range; NaN gives 0.
int32_t floorToInt(float x);

} // namespace Core
