#include "show/stages/Stages.h"

namespace Show {

Core::Ref<SG::Scene> makeParticlesStage(StageKit&)
{
    return placeholderStage("particles");
}

} // namespace Show
