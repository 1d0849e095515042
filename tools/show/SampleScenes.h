// SampleScenes: the 3D scenes of the sample show, written as "scenes.sg" with the glow
// image and the flare shader they draw with. The scene "scene" plays in the finale from
// scene time 0: rings of flares turning about the centre, swelling and brightening with the
// music (the tilted ring blinking on the beat), seen through three cameras in turn. Each part of the scene is one function in SampleScenes.cpp; adding models or other
// nodes is adding one function and one line to makeSampleScene.
#pragma once

#include "show/ShowWriter.h"

#include "Core/Ref.h"
#include "Rend/programs/Shader.h"
#include "SG/scene/Scene.h"

namespace Show {

// Scene times (seconds from the scene's start) at which the second and third cameras take over.
constexpr float kCloseCameraSec = 1.25f;
constexpr float kTopCameraSec = 2.5f;

// "flare": additive (one, one), textured with "glow.png" (also for a per-pixel-lighting
// program's "Texture0"), depth-tested without writing depth.
Core::Ref<Rend::Shader> makeFlareShader();

// The scene "scene", drawing its flares with the given shader.
Core::Ref<SG::Scene> makeSampleScene(const Core::Ref<Rend::Shader>& flare);

// The scene "scene lit", played over "scene" in the finale: a per-pixel-lit companion with
// the core light of "scene" alone (so one pass), lighting three tori that orbit it, seen
// through the same three cameras.
Core::Ref<SG::Scene> makeSampleScenePPL(const Core::Ref<Rend::Shader>& flare);

// Adds the show's meshes ("torus.msh" and ShowObjects'), "glow.png", the flare shader
// (call before addRendererResource) and "scenes.sg" holding the sample scene and the
// stages; the scene library is what "scenes.sg" writes, so it is filled here and must
// hold them when the show is saved.
void addSampleScenes(ShowWriter& writer);

} // namespace Show
