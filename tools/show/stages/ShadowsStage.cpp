#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeShadowsStage(StageKit&)
{
    return placeholderStage("shadows");
}

} // namespace Show
