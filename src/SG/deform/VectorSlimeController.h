// VectorSlimeController: the mesh trails behind its node's rotation like slime: each
// vertex takes the node's rotation of a moment earlier, the further from the mesh's
// origin the earlier (see LaggingDeformer), and the node itself is left unturned.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/deform/LaggingDeformer.h"

namespace SG {

class VectorSlimeController : public LaggingDeformer {
public:
    VectorSlimeController() : LaggingDeformer("VectorSlime") {}

    void apply(float timeSec) override { deform(timeSec, false); }
};

using VectorSlimeControllerCreator = Core::CreatorOf<VectorSlimeController>;

} // namespace SG
