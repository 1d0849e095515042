#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeGridStage(StageKit&)
{
    return placeholderStage("grid");
}

} // namespace Show
