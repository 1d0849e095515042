/*
 * Builds the parameters that effects share and sets their flags. The constructor fills "DrawMode"
 * from kDrawModes, and storeDrawMode later evaluates that parameter and passes the result to the
 * node.
 */
#include "EFX/track/Effect.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/Value.h"
#include "EFX/track/DrawModes.h"

namespace EFX {

Effect::Effect()
{
    Core::Ref<Core::EnumVariable> mode(new Core::EnumVariable);
    // The entry's value is its row index, so an evaluated "DrawMode" can be used directly as a
    // mode number.
    for (int i = 0; i < kDrawModeCount; ++i)
        mode->addEntry(kDrawModes[i].name, i);
    addVariable("DrawMode", mode, "drawing modes");
    mode->setValueByName("src over");
    setFlags(*mode, kFlag1 | kFlag3);
}

void Effect::addEnumParameter(const char* key, const char* description, std::initializer_list<const char*> entries,
                              const char* selected, unsigned flags)
{
    Core::Ref<Core::EnumVariable> variable(new Core::EnumVariable);
    int32_t value = 0;
    for (const char* name : entries)
        variable->addEntry(name, value++);
    addVariable(key, variable, description);
    variable->setValueByName(selected);
    setFlags(*variable, flags);
}

void Effect::setDrawModeNotify()
{
    // The first flag stays as the constructor set it.
    if (Core::Ref<Core::Variable> mode = findVariable("DrawMode")) {
        mode->setNotify(1);
        mode->setFlag3(0);
    }
}

void Effect::storeDrawMode()
{
    Core::IntegerValue mode;
    evaluate("DrawMode", 0.0f, &mode);
    setDrawMode(mode.getValue());
}

void Effect::setFlags(Core::Variable& variable, unsigned flags)
{
    // All three flags are written, so one left out of `flags` is cleared.
    variable.setFlag1(flags & kFlag1 ? 1 : 0);
    variable.setNotify(flags & kNotify ? 1 : 0);
    variable.setFlag3(flags & kFlag3 ? 1 : 0);
}

} // namespace EFX
