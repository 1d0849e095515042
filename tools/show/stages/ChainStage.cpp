// A ten-bone arm of boxes reaches for a glowing goal that loops round it, now and then
// beyond its reach, while three star-shaped pipes grow in spirals around it.
#include "show/stages/StageParts.h"
#include "show/stages/Stages.h"

#include "show/Images.h"
#include "show/TrackParts.h"

#include "SG/core/TransformController.h"
#include "SG/geometry/Pipe.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"
#include "SG/light/PointLight.h"

#include <cmath>
#include <string>

namespace Show {

namespace {

constexpr int kBones = 10;
constexpr float kBoneLength = 0.38f;
constexpr float kBaseY = -1.8f;

// A "Transform" controller whose "Position" follows an expression per component.
Core::Ref<SG::TransformController> path(const char* x, const char* y, const char* z)
{
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    animate(*transform, "Position", x, y, z);
    return transform;
}

// A joint that turns its bone about Y and Z, a radian either way at most.
Core::Ref<SG::IKJoint> joint(int index)
{
    auto j = named<SG::IKJoint>("chain joint " + std::to_string(index));
    SG::IKJoint::Axes& turn = j->rotation();
    turn.min = {-1, -1, -1};
    turn.max = {1, 1, 1};
    turn.damping = {1, 1, 1};
    j->setRotateEnabled(0, true);
    j->setRotateEnabled(2, true);
    return j;
}

// The arm from its base up, each bone a box model, every bone but the tip on a joint;
// returns the tip.
Core::Ref<SG::Node> addArm(SG::Node& root, SG::IKController& ik)
{
    Core::Ref<SG::Node> parent(&root);
    Core::Ref<SG::Node> bone;
    for (int i = 0; i <= kBones; ++i) {
        const bool tip = i == kBones;
        bone = named<SG::Group>(tip ? std::string("chain tip") : "chain bone " + std::to_string(i));
        bone->setPosition(i == 0 ? Math::Vector3(0, kBaseY, 0) : Math::Vector3(0, kBoneLength, 0));
        bone->setRotation({0, 0, i == 0 ? 0.0f : 0.12f}); // a gentle curve to start from
        if (!tip) {
            const Core::Ref<SG::IKJoint> j = joint(i);
            bone->addChild(j);
            ik.addJoint(j.get());
            bone->addChild(model("chain box " + std::to_string(i), i % 2 ? "chain box b.msh" : "chain box a.msh"));
        }
        parent->addChild(bone);
        parent = bone;
    }
    return bone;
}

// A pipe that grows over the whole stage along a spiral round the arm.
Core::Ref<SG::Pipe> spiralPipe(const std::string& name, const Core::Ref<Rend::Shader>& material, float phase,
                               float radius)
{
    auto pipe = named<SG::Pipe>(name);
    pipe->setShader(material);
    pipe->setTimeRange(0, kStageSeconds);
    pipe->setSamples(30);
    pipe->setSides(30);
    pipe->setShape(1, 1, 5, 0.6f, 1, 1, 0.12f); // five rounded points
    const std::string angle = "(time * 2.4 + " + std::to_string(phase) + ")";
    const std::string x = std::to_string(radius) + " * cos" + angle;
    const std::string z = std::to_string(radius) + " * sin" + angle;
    const std::string y = "time * 1.15 - " + std::to_string(-kBaseY);
    pipe->addController(path(x.c_str(), y.c_str(), z.c_str()));
    return pipe;
}

} // namespace

Core::Ref<SG::Scene> makeChainStage(StageKit& kit)
{
    ShowWriter& writer = kit.writer;
    const Core::Ref<Rend::Shader> glowShader = addGlow(writer, "chain glow");
    // A floor of clouds, lit warm where the goal's lamp passes over it.
    writer.addImage("chain floor.png", clouds(128, 128));
    writer.addShader(litMaterial("chain box a", {0.9f, 0.9f, 0.95f, 1}));
    writer.addShader(litMaterial("chain box b", {0.95f, 0.35f, 0.2f, 1}));
    writer.addShader(litMaterial("chain floor", {0.7f, 0.75f, 0.9f, 1}, "chain floor.png"));
    const Core::Ref<Rend::Shader> pipeShaders[] = {litMaterial("chain pipe teal", {0.1f, 0.75f, 0.8f, 1}),
                                                   litMaterial("chain pipe violet", {0.6f, 0.3f, 0.95f, 1}),
                                                   litMaterial("chain pipe gold", {0.95f, 0.75f, 0.2f, 1})};
    for (const Core::Ref<Rend::Shader>& shader : pipeShaders)
        writer.addShader(shader);
    const Math::Vector3 box(0.15f, kBoneLength / 2, 0.15f), centre(0, kBoneLength / 2, 0);
    writer.addMesh("chain box a.msh", mshBytes(*boxMesh(centre, box, 1, "chain box a")), 0);
    writer.addMesh("chain box b.msh", mshBytes(*boxMesh(centre, box, 1, "chain box b")), 0);
    writer.addMesh("chain floor.msh", floorSlabMsh(kBaseY, 5, "chain floor", 24, 2), 0);

    Core::Ref<SG::Scene> scene = emptyScene("chain");
    SG::Node& root = *scene->getRoot();
    root.addChild(sunLight("chain sun", {-3, 5, 4}, {0.8f, 0.8f, 0.9f, 1}));
    // A cool lamp over the arm's base, which the floor of clouds pools round.
    auto lamp = named<SG::PointLight>("chain lamp");
    lamp->setPosition({0.5f, 0.2f, 0.8f});
    lamp->setDiffuse({0.6f, 0.7f, 1, 1});
    lamp->setAttenuation(0.35f, 0.22f, 0);
    root.addChild(lamp);
    root.addChild(model("chain floor", "chain floor.msh"));

    // The solver comes first, so the arm's models draw the pose solved in the same frame.
    auto ik = named<SG::IKController>("chain ik");
    root.addChild(ik);
    const Core::Ref<SG::Node> tip = addArm(root, *ik);

    auto goal = named<SG::IKGoal>("chain goal");
    goal->setWeight(1);
    goal->setEffector(tip.get());
    goal->addController(path("2.7 * sin(time * 1.3)", "0.5 + 1.3 * sin(time * 0.9 + 1)", "1.8 * cos(time * 1.1)"));
    auto light = named<SG::PointLight>("chain goal light");
    light->setDiffuse({1, 0.8f, 0.4f, 1});
    light->setAttenuation(1, 1 / 0.6f, 0); // a flare of half-size 0.6, and a light that fades within a few units
    light->setShader(glowShader);
    goal->addChild(light);
    root.addChild(goal);
    ik->addGoal(goal.get());

    const float phases[] = {0, 2.1f, 4.2f}, radii[] = {1.5f, 1.9f, 2.3f};
    for (int i = 0; i < 3; ++i)
        root.addChild(spiralPipe("chain pipe " + std::to_string(i), pipeShaders[i], phases[i], radii[i]));

    orbitCamera(*scene, "chain orbit", "time * -0.3", "chain camera", {0, 0.4f, 7}, {0, -0.1f, 0}, 58);
    return scene;
}

} // namespace Show
