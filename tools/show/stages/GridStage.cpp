// Grid: an 8 x 8 floor of small crates that jumps with the kick, its copy hanging upside
// down above it and turning the other way, gold stars copied around a turning one, and
// glowing halos circling between the two floors, added over everything else.
#include "show/stages/Stages.h"

#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/light/DirectionalLight.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>
#include <string>

namespace Show {

namespace {

constexpr int kStars = 6;
constexpr int kHalos = 14;
constexpr float kCrateScale = 0.22f; // the crate is 2 units across

// The crates at rest, stretched up with the kick.
Core::Ref<SG::Group> jumpingFloor()
{
    auto floor = named<SG::Group>("grid floor");
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    auto scale = variable<Core::Vector3Variable>(*transform, "Scale");
    scale->setValue({kCrateScale, kCrateScale, kCrateScale});
    scale->setFunction(1, spectrumBand(kKickBand, 0.35f));
    floor->addController(transform);

    Core::Ref<SG::Array> crates = named<SG::Array>("grid crates");
    crates->setMesh(SG::MeshLibrary::instance().find("crate.lwo"));
    crates->setCountX(8);
    crates->setCountY(1);
    crates->setCountZ(8);
    crates->setSpacing({3.2f, 1, 3.2f});
    floor->addChild(crates);
    return floor;
}

// A place on a circle of radius r at height y, turning about its own Y axis.
Core::Ref<SG::Group> placeOnCircle(const std::string& name, float angle, float r, float y, const std::string& spin)
{
    auto place = named<SG::Group>(name);
    place->setPosition({r * std::cos(angle), y, r * std::sin(angle)});
    auto turn = turningGroup(name + " turn", spin.c_str(), "", "");
    place->addChild(turn);
    return place;
}

} // namespace

Core::Ref<SG::Scene> makeGridStage(StageKit& kit)
{
    kit.writer.addImage("halo.png", halo(64, 64));
    const Core::Ref<Rend::Shader> glow = glowMaterial("grid halo", "halo.png"); // no halo hides another
    kit.writer.addShader(glow);

    Core::Ref<SG::Scene> scene = emptyScene("grid");
    SG::Node& root = *scene->getRoot();
    auto sun = sunLight("grid sun", {4, 6, 3}, {1.0f, 0.85f, 0.65f, 1});
    sun->setAmbient({0.15f, 0.12f, 0.2f, 1});
    root.addChild(sun);
    root.addChild(sunLight("grid fill", {-5, -2, -3}, {0.3f, 0.45f, 0.9f, 1}));

    // Everything but the halos and the camera turns slowly on one turntable.
    auto turntable = turningGroup("grid turntable", "time * 0.35 + 0.4", "", "");
    turntable->addChild(jumpingFloor());

    // The same crates upside down above, turning the other way.
    auto ceiling = named<SG::Group>("grid ceiling");
    ceiling->setPosition({0, 3.6f, 0});
    auto ceilingTurn = turningGroup("grid ceiling turn", "time * -0.45", "", "");
    auto copy = named<SG::Clone>("grid ceiling crates");
    copy->setTargetName("grid crates");
    copy->setScale({kCrateScale, kCrateScale, kCrateScale});
    copy->setRotation({0, 0, kPi});
    ceilingTurn->addChild(copy);
    ceiling->addChild(ceilingTurn);
    turntable->addChild(ceiling);

    // A gold star turning in the middle, and copies of it turning on a ring around it.
    auto middle = placeOnCircle("grid star place", 0, 0, 1.7f, "time * 1.4");
    auto star = model("grid star", "star.lwo");
    star->setScale({0.6f, 0.6f, 0.6f});
    middle->getSceneChild(0)->addChild(star);
    turntable->addChild(middle);
    auto ring = turningGroup("grid star ring", "time * 0.6", "", "");
    for (int i = 0; i < kStars; ++i) {
        const std::string n = std::to_string(i);
        auto place = placeOnCircle("grid star " + n, 2 * kPi * float(i) / kStars, 2.3f, 1.7f,
                                   "time * 1.4 + " + std::to_string(0.5f * float(i)));
        auto starCopy = named<SG::Clone>("grid star copy " + n);
        starCopy->setTargetName("grid star");
        starCopy->setScale({0.5f, 0.5f, 0.5f});
        place->getSceneChild(0)->addChild(starCopy);
        ring->addChild(place);
    }
    turntable->addChild(ring);
    root.addChild(turntable);

    // Halos on three circles between the floors, drawn after the crates and stars.
    auto swirl = turningGroup("grid swirl", "time * -1.1", "", "");
    for (int i = 0; i < kHalos; ++i) {
        const int circle = i % 3;
        auto sprite = named<SG::Billboard>("grid halo " + std::to_string(i));
        const float angle = 2 * kPi * float(i) / kHalos;
        const float r = 1.4f + 1.1f * float(circle);
        sprite->setPosition({r * std::cos(angle), 0.8f + 0.8f * float(circle), r * std::sin(angle)});
        sprite->setSize({0.8f - 0.15f * float(circle), 0.8f - 0.15f * float(circle)});
        sprite->setShader(glow);
        sprite->setLit(false);
        swirl->addChild(sprite);
    }
    root.addChild(swirl);

    // Between the two floors, looking in.
    auto camera = lookAtCamera("grid camera", {0, 2.1f, 7.4f}, {0, 1.5f, 0}, 60);
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    // Clones are written under the names of the targets they found.
    root.resolveTree(scene->getRoot());
    return scene;
}

} // namespace Show
