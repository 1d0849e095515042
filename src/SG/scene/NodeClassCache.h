// NodeClassCache: what a tree walk needs to know of a node's class (a scene node? a
// switch?), found by dynamic_cast once per class and then looked up by the object's type.
// A dynamic_cast across the node classes' virtual bases costs more than the rest of a
// node's visit; the lookup is a vtable read and a few pointer compares. Holds a handful of
// classes; a class beyond them is answered by dynamic_cast again, never wrongly.
#pragma once

#include "Core/Node.h"

#include <array>
#include <typeinfo>

namespace SG {

class Node;
class Switch;

class NodeClassCache {
public:
    Node* sceneNode(Core::Node* node);   // null when null or not a scene node
    Switch* asSwitch(Node* node);        // null when not a switch

private:
    struct Facts {
        const std::type_info* type = nullptr;
        bool sceneNode = false;
        bool isSwitch = false;
    };
    const Facts& factsOf(Core::Node& node);

    std::array<Facts, 8> facts_{};
    size_t next_ = 0; // the entry the next new class replaces
};

} // namespace SG
