#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeDeformersStage(StageKit&)
{
    return placeholderStage("deformers");
}

} // namespace Show
