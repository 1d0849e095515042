// EFX::Effect: the base of every track node that draws. Adds the "DrawMode" parameter
// (the 27 drawing modes of EFX/track/DrawModes.h, "src over" selected) and the helpers its
// subclasses declare their parameters with. Life cycle of an effect: the constructor
// declares the parameters, init resolves names, release drops references, render draws
// at a time. Drawing itself is each subclass's.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Node.h"

#include <initializer_list>

namespace EFX {

class Effect : public Node {
public:
    Effect();

    const char* kindName() const override { return "effect"; }
    bool draws() const override { return true; }

protected:
    // Flags a parameter declaration sets (Core::Variable::setFlag1/setNotify/setFlag3).
    enum ParameterFlags : unsigned { kNoFlags = 0, kFlag1 = 1, kNotify = 2, kFlag3 = 4 };

    // Adds a variable of kind V under the key, then gives it its value and its flags (in
    // that order, so setting the default never notifies).
    template <class V, class T>
    void addParameter(const char* key, const char* description, const T& value, unsigned flags = kNoFlags)
    {
        Core::Ref<V> variable(new V);
        addVariable(key, variable, description);
        variable->setValue(value);
        setFlags(*variable, flags);
    }

    // An enumeration whose entries take the values 0, 1, ... in order; the default by name.
    void addEnumParameter(const char* key, const char* description, std::initializer_list<const char*> entries,
                          const char* selected, unsigned flags = kNoFlags);

    // "DrawMode" with the notify flag set and the third flag cleared, as the effects that
    // rebuild on a new mode declare it.
    void setDrawModeNotify();

    // Evaluates "DrawMode" at time 0 and stores it as the node's drawing mode.
    void storeDrawMode();

private:
    static void setFlags(Core::Variable& variable, unsigned flags);
};

} // namespace EFX
