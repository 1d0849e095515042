/*
 * Keeps the tempo as a variable named "BPM", 60 at first, which setter and getter look up by name
 * on each call.
 */
#include "EFX/track/Track.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/Value.h"

namespace EFX {

Track::Track()
{
    Core::Ref<Core::IntegerVariable> bpm(new Core::IntegerVariable);
    addVariable("BPM", bpm, "Beats per minute");
    bpm->setValue(60);
    bpm->setFlag1(1);
    bpm->setNotify(0);
}

void Track::setBPM(int32_t bpm)
{
    if (bpm <= 0)
        return;
    if (Core::Ref<Core::IntegerVariable> variable = Core::refCast<Core::IntegerVariable>(findVariable("BPM")))
        variable->setValue(bpm);
}

// Evaluates the variable at time 0, whatever the current show time.
int32_t Track::getBPM() const
{
    Core::IntegerValue bpm;
    evaluate("BPM", 0.0f, &bpm);
    return bpm.getValue();
}

} // namespace EFX
