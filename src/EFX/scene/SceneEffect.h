// SceneEffect: shows a scene of the scene library at the track time plus "Time Offset".
// Each frame updates the scene at that time, collects it from the eye of that time's
// camera and renders it through the global renderer. The projection and model-view
// matrices and the enable bits are saved and restored around it; the cull, front-face,
// depth and blend functions are left at the renderer's usual values (back, counter-
// clockwise, less-or-equal, source alpha over).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"

namespace SG {
class Scene;
}

namespace EFX {

class SceneEffect : public Effect {
public:
    SceneEffect();
    ~SceneEffect() override;

    void init() override;    // finds the scene named by "Scene" at time 0
    void release() override; // drops it
    void render(Rend::Renderer* renderer, float timeSec) override; // draws through the global renderer
    // A full update and draw of the scene (each effect showing a scene does both, also when
    // several show the same one), and one draw for the effect's own set-up; nothing
    // without a scene. The scene's memory is held once, however many effects show it: it
    // is left out here and counted by the track through heldResource.
    Core::FrameCost frameCost(SharedCosts& shared) const override;
    const void* heldResource() const override { return scene_.get(); }
    // Stores the held scene's name into "Scene" first; without a scene "Scene" stays as it
    // is, so a track written while no scene is loaded keeps the name it was given.
    void write(std::ostream& out) override;

    const Core::Ref<SG::Scene>& getScene() const { return scene_; }

private:
    Core::Ref<SG::Scene> scene_;
};

using SceneEffectCreator = Core::CreatorOf<SceneEffect>;

} // namespace EFX
