#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeOutlineStage(StageKit&)
{
    return placeholderStage("outline");
}

} // namespace Show
