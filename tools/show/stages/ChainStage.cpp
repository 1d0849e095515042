#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeChainStage(StageKit&)
{
    return placeholderStage("chain");
}

} // namespace Show
