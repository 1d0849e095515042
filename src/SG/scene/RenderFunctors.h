// LightFunctor and DrawFunctor: what a scene render does to each collected node. The
// light functor hands lights to the renderer's light slots (other nodes pass); the draw
// functor draws a node inside its world matrix.
#pragma once

#include "Core/budget/FrameActivity.h"
#include "Rend/Renderer.h"
#include "SG/core/Node.h"
#include "SG/light/Light.h"

namespace SG {

struct LightFunctor {
    Rend::Renderer* renderer;

    void operator()(Node& node) const
    {
        if (auto* light = dynamic_cast<Light*>(&node))
            renderer->addLight(light);
    }
};

struct DrawFunctor {
    Rend::Renderer* renderer;

    void operator()(Node& node) const
    {
        const Core::FrameActivity::Scope doing(Core::FrameActivity::kSceneNode, Core::FrameActivity::Verb::Drawing,
                                               "node", node.getName());
        const uint32_t programBinds = renderer->getProgramBinds();
        renderer->pushMatrix(node.getWorldMatrix());
        node.draw(renderer);
        renderer->popMatrix();
        renderer->finishProgramDraws(programBinds);
    }
};

} // namespace SG
