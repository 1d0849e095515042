// takeTransparencyFrom: the rule every node with a material follows when its shader is set:
// transparent (drawn last) while the shader's Blend state is enabled, otherwise opaque.
#pragma once

#include "Rend/programs/Shader.h"
#include "Rend/states/State.h"
#include "SG/core/Node.h"

namespace SG {

inline void takeTransparencyFrom(Node& node, const Rend::Shader* shader)
{
    if (shader && shader->isStateEnabled(Rend::State::Blend))
        node.setTransparent();
    else
        node.setOpaque();
}

} // namespace SG
