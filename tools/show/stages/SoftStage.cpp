#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeSoftStage(StageKit&)
{
    return placeholderStage("soft");
}

} // namespace Show
