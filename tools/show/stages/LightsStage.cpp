#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeLightsStage(StageKit&)
{
    return placeholderStage("lights");
}

} // namespace Show
