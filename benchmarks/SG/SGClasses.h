// The class registry of a scene-graph benchmark: the Core, Math and scene-graph classes,
// registered on first use and kept for the run.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/MathRegistration.h"
#include "SG/SGRegistration.h"

namespace SGBench {

inline void registerClassesOnce()
{
    static bool done = false;
    if (done)
        return;
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    done = true;
}

} // namespace SGBench
