// Group: a plain scene node that gathers its children under one transform. It draws
// nothing and adds no fields: its stream form is the node's.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Node.h"

namespace SG {

class Group : public Node {
public:
    Group();
};

using GroupCreator = Core::CreatorOf<Group>;

} // namespace SG
