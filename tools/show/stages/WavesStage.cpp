#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeWavesStage(StageKit&)
{
    return placeholderStage("waves");
}

} // namespace Show
