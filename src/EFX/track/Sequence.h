// EFX::Sequence: a group of track nodes; its children take part in a frame only while
// the time lies in the sequence's own interval. Draws nothing itself.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "EFX/track/Node.h"

namespace EFX {

class Sequence : public Node {
public:
    Sequence() { setName("Sequence"); } // a name read from the stream replaces it

    void init() override {}
    void release() override {}
};

using SequenceCreator = Core::CreatorOf<Sequence>;

} // namespace EFX
