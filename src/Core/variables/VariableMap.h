// VariableMap: the parameter table of a track node or controller: its variables by
// key (ordered bytewise), evaluated by key at a time, streamed as a count and the
// framed variables in key order. Lookups take a string_view, so evaluating by a
// literal key allocates nothing.
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/Node.h"
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"
#include "Core/variables/Variable.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Core {

class Value;

class VariableMap : public virtual Streamable {
public:
    using Variables = std::map<std::string, Ref<Variable>, std::less<>>;

    // Variables already in the map keep their owner; those added later get this one.
    // A plain back pointer, like the variables' own link (see Core/variables/Variable.h); a track
    // node names itself with setOwner(this) in its constructor.
    void setOwner(Node* owner) { owner_ = owner; }
    void setOwner(const Ref<Node>& owner) { owner_ = owner.get(); }
    Ref<Node> getOwner() const { return Ref<Node>(owner_); } // only once a Ref holds the owner

    // Names the variable after the key, sets its description and adds it. Null is ignored.
    void addVariable(const std::string& key, const Ref<Variable>& variable, const std::string& description);
    // Gives the variable the map's owner and stores it under its name, replacing the
    // variable of that key. Null is ignored.
    void add(const Ref<Variable>& variable);
    // Erases the entry of the variable's name and clears the variable's owner.
    void removeVariable(const Ref<Variable>& variable);

    Ref<Variable> findVariable(std::string_view key) const;
    // Evaluates the variable of the key into out; an absent key leaves out as it was.
    void evaluate(std::string_view key, float time, Value* out) const;

    // The cost of evaluating each variable once (its envelope and functions included), for
    // the frame budget of the node that owns the map; a node that evaluates a variable
    // several times a frame counts the extra evaluations itself.
    FrameCost evaluationCost() const;

    void shiftTime(float offset);
    void scaleTime(float origin, float factor);

    const Variables& getVariables() const { return variables_; }

    // u32 count, then the framed variables; reading adds to (and replaces in) the map.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    Node* owner_ = nullptr;
    Variables variables_;
};

using VariableMapCreator = CreatorOf<VariableMap>;

} // namespace Core
