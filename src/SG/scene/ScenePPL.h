// ScenePPL: a scene drawn once per light instead of once with all lights. Each pass binds
// the per-pixel-lighting program of the light's kind ("ppl_dirlight.glsl",
// "ppl_pointlight.glsl", "ppl_spotlight.glsl" from the renderer's program list; none for a
// projective light or a program the list lacks, which leaves fixed-function lighting),
// puts the light in unit 0 and draws every collected node. The first pass sets blending
// and depth state as the nodes' shaders ask; later passes keep the state the first one
// left. A scene without a collected light draws nothing.
//
// Stream form, update and camera keys: those of SG::Scene. The light list is kept between
// frames, so after the first frames a render allocates nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Rend/programs/Program.h"
#include "SG/scene/Scene.h"

#include <vector>

namespace SG {

class Light;

class ScenePPL : public Scene {
public:
    // Unless keepCamera, looks through the active camera, or the camera of time 0 when none
    // is active (without making it active), and sets the null camera afterwards. Leaves the
    // Blend, ZBuffer and Program kinds writable, no program bound and no light unit in use.
    void render(Collector* collector, Rend::Renderer* renderer, bool keepCamera) override;
    // The tree's cost with its drawing (triangles, draws and fill) done once per light in
    // the tree, its fill times the weight of the light's program (Rend::Renderer::weightOf),
    // plus a draw per node per pass: any light may be collected, and any node, as
    // a drawable controller can make any node drawable; and the particle systems' work
    // (ParticleSceneCost) with a draw per light. No light, no drawing.
    Core::FrameCost frameCost() const override;

protected:
    // Makes the program of the light's kind current (none for other kinds), with the
    // Program kind writable only for the switch, so the nodes' shaders cannot replace it.
    void bindLightProgram(Light* light, Rend::Renderer* renderer);

private:
    std::vector<Light*> lights_;         // this render's collected lights, in draw order
    Core::Ref<Rend::Program> program_;   // the program of the current pass
};

using ScenePPLCreator = Core::CreatorOf<ScenePPL>;

} // namespace SG
