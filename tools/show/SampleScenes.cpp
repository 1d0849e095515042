#include "show/SampleScenes.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/ShowObjects.h"
#include "show/TrackParts.h"
#include "show/stages/StageParts.h"
#include "show/stages/Stages.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/SGRegistration.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "Core/variables/IntegerVariable.h"
#include "SG/core/DrawableController.h"
#include "SG/core/TransformController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/ScenePPL.h"
#include "SG/scene/SceneResource.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Show {

namespace {

constexpr int32_t kTorusFlags = 0x148; // drawn from buffers, with edges, casting shadows

// The flare swells with the kick (its half-size is 1 / linear attenuation) and brightens
// with the hi-hat; in silence it keeps its size and colour.
Core::Ref<SG::Controller> pulseOnTheBeat(Math::Vector4 colour, float halfSize)
{
    Core::Ref<SG::Controller> pulse(new SG::PointLightController);
    auto diffuse = variable<Core::Vector4Variable>(*pulse, "Diffuse");
    diffuse->setValue(colour);
    for (int c = 0; c < 3; ++c)
        diffuse->setFunction(c, spectrumBand(kHatBand, 6.0f * colour[c]));
    auto attenuation = variable<Core::Vector3Variable>(*pulse, "Attenuation");
    attenuation->setValue({1, 0, 0});
    const std::string linear = std::to_string(1 / halfSize) + " / (1 + fft(" + std::to_string(kKickBand) + ") * 2)";
    attenuation->setFunction(1, expression(linear.c_str()));
    return pulse;
}

// An unlit point light that draws a flare of the given half-size in its colour, pulsing
// with the music.
Core::Ref<SG::PointLight> flareLight(const std::string& name, const Core::Ref<Rend::Shader>& flare,
                                     Math::Vector4 colour, float halfSize, Math::Vector3 position)
{
    auto light = named<SG::PointLight>(name);
    light->setLit(false);
    light->setPosition(position);
    light->setDiffuse(colour);
    light->setAttenuation(1, 1 / halfSize, 0); // the flare's half-size is 1 / linear
    light->setShader(flare);
    light->addController(pulseOnTheBeat(colour, halfSize));
    return light;
}

// Shown on the first half of every beat (the music's 120 beats a minute), hidden on the
// second.
Core::Ref<SG::Controller> blinkOnTheBeat()
{
    Core::Ref<SG::Controller> blink(new SG::DrawableController);
    variable<Core::IntegerVariable>(*blink, "Drawable")->setFunction(expression("1 - floor(time * 4) % 2"));
    return blink;
}

// `count` flares on a circle of `radius` in the group's XZ plane, colours alternating.
void addRing(SG::Group& group, const Core::Ref<Rend::Shader>& flare, int count, float radius, float halfSize,
             Math::Vector4 even, Math::Vector4 odd)
{
    for (int i = 0; i < count; ++i) {
        const float angle = 2 * kPi * i / count;
        group.addChild(flareLight(group.getName() + " flare " + std::to_string(i), flare, i % 2 ? odd : even,
                                  halfSize, {radius * std::cos(angle), 0, radius * std::sin(angle)}));
    }
}

// A white core, a wide warm ring turning about the vertical and a tilted cool ring
// tumbling the other way.
void addFlares(SG::Group& root, const Core::Ref<Rend::Shader>& flare)
{
    root.addChild(flareLight("core", flare, {1.0f, 0.9f, 0.8f, 1}, 2.4f, {0, 0, 0}));
    auto wide = turningGroup("wide ring", "time * 0.7", "", "");
    addRing(*wide, flare, 8, 3.2f, 1.0f, {1.0f, 0.55f, 0.15f, 1}, {1.0f, 0.25f, 0.35f, 1});
    root.addChild(wide);
    auto tilted = turningGroup("tilted ring", "time * -1.1", "0.6", "time * 0.4");
    addRing(*tilted, flare, 6, 1.8f, 0.75f, {0.3f, 0.6f, 1.0f, 1}, {0.5f, 1.0f, 0.8f, 1});
    for (size_t i = 0; i < tilted->getChildren().size(); ++i)
        tilted->getSceneChild(i)->addController(blinkOnTheBeat());
    root.addChild(tilted);
}

// A switch without an active child: the red flares below it are updated, never drawn.
void addHiddenFlares(SG::Group& root, const Core::Ref<Rend::Shader>& flare)
{
    auto hidden = named<SG::Switch>("hidden");
    auto ring = turningGroup("hidden ring", "time", "", "");
    addRing(*ring, flare, 4, 5.0f, 1.0f, {1, 0, 0, 1}, {1, 0, 0, 1});
    hidden->addChild(ring);
    root.addChild(hidden);
}

// Three cameras switched by keys: a wide view whose field of view swells with the kick,
// a close view from the side and an orthographic view from above.
void addCameras(SG::Scene& scene, SG::Group& root)
{
    auto wide = named<SG::PerspectiveCamera>("wide camera");
    wide->setPosition({0, 2, 9});
    wide->setRotation({0, std::atan(2.0f / 9.0f), 0}); // pitched down at the centre
    Core::Ref<SG::FieldOfViewController> zoom(new SG::FieldOfViewController);
    auto fieldOfView = variable<Core::FloatVariable>(*zoom, "Field Of View");
    fieldOfView->setValue(50);
    fieldOfView->setFunction(spectrumBand(kKickBand, 12.0f));
    wide->addController(zoom);

    auto close = named<SG::PerspectiveCamera>("close camera");
    close->setPosition({5, 0, 5});
    close->setRotation({-kPi / 4, 0, 0}); // turned to the centre (one angle: the view undoes it exactly)
    close->setFieldOfView(60);

    auto top = named<SG::OrthographicCamera>("top camera");
    top->setPosition({0, 10, 0});
    top->setRotation({0, kPi / 2, 0}); // straight down
    top->setWidth(10);
    top->setHeight(7.5f);
    top->setDepth(50);

    root.addChild(wide);
    root.addChild(close);
    root.addChild(top);
    scene.addCameraKey(0, wide);
    scene.addCameraKey(kCloseCameraSec, close);
    scene.addCameraKey(kTopCameraSec, top);
}

} // namespace

Core::Ref<Rend::Shader> makeFlareShader()
{
    // The glow's brightness times the light's colour, added; bound to the sampler of the
    // per-pixel-lighting programs.
    return glowMaterial("flare", "glow.png", "Texture0");
}

Core::Ref<SG::Scene> makeSampleScene(const Core::Ref<Rend::Shader>& flare)
{
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("scene");
    auto root = named<SG::Group>("scene root");
    scene->setRoot(root);
    addFlares(*root, flare);
    addHiddenFlares(*root, flare);
    addCameras(*scene, *root);
    return scene;
}

Core::Ref<SG::Scene> makeSampleScenePPL(const Core::Ref<Rend::Shader>& flare)
{
    Core::Ref<SG::Scene> scene(new SG::ScenePPL);
    scene->setName("scene lit");
    auto root = named<SG::Group>("lit root");
    scene->setRoot(root);
    root->addChild(flareLight("lit core", flare, {1.0f, 0.9f, 0.8f, 1}, 2.4f, {0, 0, 0}));
    auto orbit = turningGroup("lit orbit", "time * 0.9", "0.35", "");
    for (int i = 0; i < 3; ++i) {
        const float angle = 2 * kPi * float(i) / 3;
        auto place = named<SG::Group>("lit place " + std::to_string(i));
        place->setPosition({2.4f * std::cos(angle), 0, 2.4f * std::sin(angle)});
        auto spin = turningGroup("lit spin " + std::to_string(i), "time * 1.7", "time * 1.1", "");
        auto torus = model("lit torus " + std::to_string(i), "torus.msh");
        torus->setScale({0.45f, 0.45f, 0.45f});
        spin->addChild(torus);
        place->addChild(spin);
        orbit->addChild(place);
    }
    root->addChild(orbit);
    addCameras(*scene, *root);
    return scene;
}

void addSampleScenes(ShowWriter& writer)
{
    SG::registerClasses();
    writer.addMesh("torus.msh", torusMsh(TorusDesc()), kTorusFlags);
    // The torus's material: pearly and lit, its texture on the sampler the per-pixel
    // programs multiply by, so the tori show under them too.
    writer.addImage("pearl.png", pearl(128, 128));
    writer.addShader(litMaterial("torus", {0.95f, 0.9f, 0.85f, 1}, "pearl.png"));
    addShowObjects(writer);
    writer.addImage("glow.png", glow(128, 128));
    const Core::Ref<Rend::Shader> flare = makeFlareShader();
    writer.addShader(flare);
    SG::SceneLibrary::instance().add(makeSampleScene(flare));
    SG::SceneLibrary::instance().add(makeSampleScenePPL(flare));
    addStages(writer);
    writer.add(Core::Ref<Core::Resource>(new SG::SceneResource), SG::SceneResource::kLoadOrder);
}

} // namespace Show
