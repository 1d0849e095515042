// Lights: a per-pixel-lit stage. Four coloured lamps circle a ring of tori; one lamp at a
// time is on, the next on every beat, its glow drawn through the per-pixel program of its
// own light and swelling and brightening with the kick, lighting the pearly tori in its
// colour; the small tori of the ring blink on and off in turn.
#include "show/stages/Stages.h"

#include "show/SampleScenes.h"
#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/DrawableController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/scene/ScenePPL.h"

#include <cmath>
#include <string>

namespace Show {

namespace {

constexpr int kLamps = 4;
constexpr int kSmallTori = 6;
// While floor(time · perSecond) mod count is `slot` the node is shown (`inTurn` 1) or
// hidden (`inTurn` 0), and the other way round the rest of the time.
Core::Ref<SG::Controller> turnOf(int slot, int count, float perSecond, int inTurn)
{
    const std::string step = "(floor(time * " + std::to_string(perSecond) + ") % " + std::to_string(count) + ")";
    const std::string in = std::to_string(inTurn), out = std::to_string(1 - inTurn);
    const std::string n = std::to_string(slot);
    const std::string text = "if " + step + " <= (" + n + " - 0.5) then " + out + " else if " + step + " <= (" + n +
                             " + 0.5) then " + in + " else " + out + " endif endif";
    Core::Ref<SG::Controller> blink(new SG::DrawableController);
    variable<Core::IntegerVariable>(*blink, "Drawable")->setFunction(expression(text.c_str()));
    return blink;
}

// A lamp of one colour: its light and glow brighten with the kick and its flare swells.
Core::Ref<SG::PointLight> lamp(int index, Math::Vector4 colour)
{
    auto light = named<SG::PointLight>("lights lamp " + std::to_string(index));
    light->setLit(false);
    light->setShader(makeFlareShader()); // streamed by name: the show's "flare"
    const float angle = 2 * kPi * float(index) / kLamps;
    light->setPosition({2.6f * std::cos(angle), 0.9f, 2.6f * std::sin(angle)});

    Core::Ref<SG::Controller> pulse(new SG::PointLightController);
    auto diffuse = variable<Core::Vector4Variable>(*pulse, "Diffuse");
    auto ambient = variable<Core::Vector4Variable>(*pulse, "Ambient");
    diffuse->setValue(colour);
    ambient->setValue(colour); // what lights its own glow: the quad faces the camera, edge-on to the light
    for (int c = 0; c < 3; ++c) {
        diffuse->setFunction(c, spectrumBand(kKickBand, 4.0f * colour[c]));
        ambient->setFunction(c, spectrumBand(kKickBand, 2.0f * colour[c]));
    }
    auto attenuation = variable<Core::Vector3Variable>(*pulse, "Attenuation");
    attenuation->setValue({0.6f, 0, 0});
    attenuation->setFunction(1, expression("0.6 / (1 + fft(1) * 3)")); // half-size 1 / linear
    light->addController(pulse);
    light->addController(turnOf(index, kLamps, 2, 1)); // the music's beat: twice a second
    return light;
}

} // namespace

Core::Ref<SG::Scene> makeLightsStage(StageKit&)
{
    Core::Ref<SG::Scene> scene(new SG::ScenePPL);
    scene->setName("lights");
    auto root = named<SG::Group>("lights");
    scene->setRoot(root);

    auto big = turningGroup("lights centre", "time * 0.9", "1.1 + sin(time * 1.3) * 0.3", "");
    auto centre = model("lights big torus", "torus.msh");
    centre->setScale({1.3f, 1.3f, 1.3f});
    big->addChild(centre);
    root->addChild(big);

    auto ring = turningGroup("lights ring", "time * -0.5", "", "");
    for (int i = 0; i < kSmallTori; ++i) {
        const float angle = 2 * kPi * float(i) / kSmallTori;
        auto place = named<SG::Group>("lights place " + std::to_string(i));
        place->setPosition({3.4f * std::cos(angle), -0.4f, 3.4f * std::sin(angle)});
        place->setRotation({-angle, 0, 0}); // the tube faces the centre
        auto spin = turningGroup("lights spin " + std::to_string(i), "", "time * 2", "");
        auto small = model("lights small torus " + std::to_string(i), "torus.msh");
        small->setScale({0.55f, 0.55f, 0.55f});
        small->addController(turnOf(i % 3, 3, 4, 0)); // a third of them off at a time, on the eighths
        spin->addChild(small);
        place->addChild(spin);
        ring->addChild(place);
    }
    root->addChild(ring);

    const Math::Vector4 colours[kLamps] = {
        {1.0f, 0.35f, 0.2f, 1}, {0.25f, 0.6f, 1.0f, 1}, {1.0f, 0.8f, 0.25f, 1}, {0.8f, 0.3f, 1.0f, 1}};
    auto lamps = turningGroup("lights lamps", "time * 1.2", "", "");
    for (int i = 0; i < kLamps; ++i)
        lamps->addChild(lamp(i, colours[i]));
    root->addChild(lamps);

    orbitCamera(*scene, "lights orbit", "time * 0.35 - 0.5", "lights camera", {0, 3.2f, 7.5f}, {0, -0.2f, 0}, 55);
    return scene;
}

} // namespace Show
