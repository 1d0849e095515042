#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeMorphStage(StageKit&)
{
    return placeholderStage("morph");
}

} // namespace Show
