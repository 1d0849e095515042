// LazyPointsController: the mesh trails behind its node's motion: each vertex takes the
// node's rotation about its pivot and its change of position of a moment earlier, the
// further from the mesh's origin the earlier (see LaggingDeformer). Its controller name
// is the full class name.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/deform/LaggingDeformer.h"

namespace SG {

class LazyPointsController : public LaggingDeformer {
public:
    LazyPointsController() : LaggingDeformer("LazyPointsController") {}

    void apply(float timeSec) override { deform(timeSec, true); }
};

using LazyPointsControllerCreator = Core::CreatorOf<LazyPointsController>;

} // namespace SG
