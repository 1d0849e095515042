// SG::Controller: the base of everything that animates a scene node once a frame: its
// settings are the variables of its Core::VariableMap, evaluated at the frame's time in
// apply. The map's owner is the node the controller is attached to (SG::Node sets and
// clears it); an unattached controller's apply does nothing.
//
// Stream part: the variable map (u32 count, the variables in key order), then the name.
// Reading replaces variables by key, so streamed values override the constructor's.
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/variables/VariableMap.h"

#include <string>

namespace SG {

class Node;

class Controller : public virtual Core::VariableMap {
public:
    virtual void apply(float timeSec) = 0;
    // The most work one apply can ask of a frame, given its owner as it is after resolve
    // (the vertices a deformer moves, say). Nothing for the base.
    virtual Core::FrameCost frameCost() const { return {}; }
    // Once its scene is read and resolved: takes what its applies hold (a deformer's cache),
    // on the memory account first, so that a frame allocates nothing. Nothing for the base.
    virtual void resolve() {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

protected:
    // The owner as a scene node of class T, or null (no owner, or one of another class).
    template <class T>
    T* ownerAs() const
    {
        return dynamic_cast<T*>(getOwner().get());
    }

private:
    std::string name_;
};

} // namespace SG
