// A striped column on a floor of clouds: a bulge travels up and down it with the hi-hat,
// the kick twists it, and it sways in a bend whose plane turns, lit by a warm sun and a
// cool lamp while the view circles it.
#include "show/stages/StageParts.h"
#include "show/stages/Stages.h"

#include "show/Images.h"
#include "show/TrackParts.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/deform/BendController.h"
#include "SG/deform/Pole2DController.h"
#include "SG/deform/TwistController.h"
#include "SG/light/PointLight.h"

namespace Show {

namespace {

constexpr int32_t kDeformable = 0x10; // client arrays: the controllers rewrite the vertices

// Bulge first, twist next, bend last, so each acts on the straight column's shape.
void addDeformers(SG::Model& column)
{
    Core::Ref<SG::Pole2DController> bulge(new SG::Pole2DController);
    variable<Core::Vector3Variable>(*bulge, "Center")->setFunction(1, expression("1.6 * sin(time * 2.3)"));
    variable<Core::Vector3Variable>(*bulge, "Direction")->setValue({0, 1, 0});
    variable<Core::FloatVariable>(*bulge, "Radius")->setValue(1.1f);
    auto swell = variable<Core::FloatVariable>(*bulge, "FactorB");
    swell->setValue(0.3f);
    swell->setFunction(spectrumBand(kHatBand, 1.2f, 4));
    column.addController(bulge);

    Core::Ref<SG::TwistController> twist(new SG::TwistController);
    variable<Core::IntegerVariable>(*twist, "Axis")->setValue(1);
    variable<Core::FloatVariable>(*twist, "Radius")->setValue(2);
    auto turn = variable<Core::FloatVariable>(*twist, "Angle");
    turn->setValue(1.0f);
    turn->setFunction(spectrumBand(kKickBand, 2.5f, 3));
    column.addController(twist);

    Core::Ref<SG::BendController> bend(new SG::BendController);
    variable<Core::IntegerVariable>(*bend, "Axis")->setValue(1);
    variable<Core::Vector3Variable>(*bend, "Center")->setValue({0, -2, 0}); // the foot stays put
    variable<Core::FloatVariable>(*bend, "Radius")->setValue(4);
    variable<Core::FloatVariable>(*bend, "Angle")->setFunction(sine(0.45f, -1.8f, 1.8f));
    variable<Core::FloatVariable>(*bend, "Direction")->setFunction(expression("time * 0.9"));
    column.addController(bend);
}

} // namespace

Core::Ref<SG::Scene> makeDeformersStage(StageKit& kit)
{
    ShowWriter& writer = kit.writer;
    writer.addImage("deformers stripes.png", stripes(128, 128, 16));
    writer.addImage("deformers floor.png", clouds(128, 128));
    writer.addShader(litMaterial("deformers column", {1, 0.9f, 0.8f, 1}, "deformers stripes.png"));
    writer.addShader(litMaterial("deformers floor", {0.5f, 0.55f, 0.7f, 1}, "deformers floor.png"));
    writer.addMesh("deformers column.msh", mshBytes(*boxMesh({0, 0, 0}, {0.35f, 2, 0.35f}, 48, "deformers column")),
                   kDeformable);
    writer.addMesh("deformers floor.msh", floorSlabMsh(-2, 5, "deformers floor"), 0);

    Core::Ref<SG::Scene> scene = emptyScene("deformers");
    SG::Node& root = *scene->getRoot();
    root.addChild(sunLight("deformers sun", {4, 5, 6}, {1.0f, 0.85f, 0.65f, 1}));
    auto lamp = named<SG::PointLight>("deformers lamp");
    lamp->setPosition({-4, 1, -2});
    lamp->setDiffuse({0.35f, 0.55f, 1.0f, 1});
    root.addChild(lamp);

    auto column = model("deformers column", "deformers column.msh");
    addDeformers(*column);
    root.addChild(column);
    root.addChild(model("deformers floor", "deformers floor.msh"));

    orbitCamera(*scene, "deformers orbit", "time * 0.5 - 0.6", "deformers camera", {0, 0.4f, 5.0f}, {0, 0, 0}, 60);
    return scene;
}

} // namespace Show
