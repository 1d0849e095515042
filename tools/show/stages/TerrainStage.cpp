#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeTerrainStage(StageKit&)
{
    return placeholderStage("terrain");
}

} // namespace Show
