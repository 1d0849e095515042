// The deformers' parameters as "scenes.sg" holds them: names, keys, kinds, descriptions,
// defaults and flags; a byte-exact round trip; dropped, extra and retyped keys.
#include "SG/support/DeformFixtures.h"
#include "SG/support/LibraryFixture.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/stream/Stream.h"
#include "Core/variables/VectorVariable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Core::Ref;

// Checks the deformer classes against a table of expected parameters and through their stream
// form. The table drives a parameterised test, which creates each class by name, compares its
// variables with the row, then writes, reads and writes it again. The other tests reuse the table
// to fill one model, or alter the variables of a Bend controller and update a lattice with it.
// Their expected vertices come from a second Bend controller with ordinary variables, so no
// formula is needed here.
struct Key {
    // Passed to findVariable as it stands, so spaces count, as in "Amplitude 1" or "Neg Axis".
    const char* key;
    char kind; // 'i' integer, 'f' float, 'v' vector
    const char* description;
    // Integer defaults are held as floats too and cast back with int32_t, so an 'i' row needs a
    // whole number, such as 7 for "Displace" of Wave.
    float value; // every component of a vector default
};

struct ClassCase {
    const char* className;
    // Expected from getName, and also the suffix of the test's name, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* controllerName;
    // The number of keys is compared with the number of variables, so a new variable in a class
    // needs a key here. Lookup is by name, so the order of the keys is not checked.
    std::vector<Key> keys;
    friend void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.controllerName; }
};

// Both the parameterised test and the whole-model test walk this table, so a new row is covered by
// both.
const ClassCase kClasses[] = {
    {"BendController", "Bend",
     {{"Axis", 'i', "axis", 1}, {"Center", 'v', "position", 0}, {"Radius", 'f', "radius", 1},
      {"Angle", 'f', "angle", 0}, {"Direction", 'f', "direction", 0}}},
    {"Pole1DController", "Pole1D",
     {{"Center", 'v', "position", 0}, {"Direction", 'v', "position", 0}, {"Radius", 'f', "radius", 0},
      {"Factor", 'f', "factor", 0}}},
    {"Pole2DController", "Pole2D",
     {{"Center", 'v', "position", 0}, {"Direction", 'v', "position", 0}, {"Radius", 'f', "radius", 0},
      {"FactorA", 'f', "factor a", 0}, {"FactorB", 'f', "factor b", 0}}},
    {"Taper1DController", "Taper1D",
     {{"Axis", 'i', "axis", 1}, {"Center", 'v', "position", 0}, {"Radius", 'f', "radius", 0},
      {"Factor", 'f', "factor", 0}}},
    {"Taper2DController", "Taper2D",
     {{"Axis", 'i', "axis", 1}, {"Center", 'v', "position", 0}, {"Radius", 'f', "radius", 0},
      {"FactorA", 'f', "factor a", 0}, {"FactorB", 'f', "factor b", 0}}},
    {"TwistController", "Twist",
     {{"Axis", 'i', "axis", 1}, {"Center", 'v', "position", 0}, {"Radius", 'f', "radius", 1},
      {"Angle", 'f', "angle", 0}}},
    {"VortexController", "Vortex",
     {{"Axis", 'i', "axis", 1}, {"Radius", 'f', "radius", 0}, {"Angle", 'f', "angle", 0},
      {"Center", 'v', "position", 0}}},
    {"SinWaveController", "SinWave",
     {{"Axis", 'i', "axis", 1}, {"Amplitude 1", 'f', "amplitude", 1}, {"Amplitude 2", 'f', "amplitude", 1},
      {"Wave", 'f', "wavelength", 1}, {"Phase", 'f', "phase", 0}, {"Decay", 'f', "decay", 0},
      {"Flex", 'f', "flex", 0}, {"Center", 'v', "position", 0}}},
    {"WaveController", "Wave",
     {{"Axis", 'i', "axis", 1}, {"Displace", 'i', "axis", 7}, {"Amplitude", 'f', "amplitude", 1},
      {"Wavelength", 'f', "wavelength", 1}, {"Phase", 'f', "phase", 0}, {"Range", 'f', "range", 0},
      {"Center", 'v', "position", 0}}},
    {"SinNormalController", "SinNormal",
     {{"Center", 'v', "position", 0}, {"Axis", 'i', "axis", 1}, {"Amplitude", 'f', "amplitude", 0},
      {"Wavelength", 'f', "wavelength", 0}, {"Phase", 'f', "phase", 0}, {"Range", 'f', "range", 0}}},
    {"PerlinController", "Perlin",
     {{"Axis", 'i', "axis", 1}, {"Displace", 'i', "displace", 1}, {"Type", 'i', "type", 0},
      {"Frequency", 'f', "frequency", 1}, {"Offset", 'v', "position", 0}, {"Scale", 'v', "scale", 1}}},
    {"MeltController", "Melt",
     {{"Axis", 'i', "axis", 1}, {"Neg Axis", 'i', "neg axis", 0}, {"Vis Value", 'f', "vis value", 0},
      {"Bulge", 'f', "bulge", 0}, {"YBR", 'f', "ybr", 0}, {"ZBR", 'f', "zbr", 0}, {"Center", 'v', "position", 0},
      {"Size", 'v', "scale", 1}}},
    {"VectorSlimeController", "VectorSlime", {{"Invert", 'i', "invert", 0}, {"LagRate", 'f', "lag rate", 0.25f}}},
    {"LazyPointsController", "LazyPointsController",
     {{"Invert", 'i', "invert", 0}, {"LagRate", 'f', "lag rate", 0.25f}}},
};

class DeformerClass : public SGTest::LibraryFixture, public testing::WithParamInterface<ClassCase> {};

TEST_P(DeformerClass, DeclaresItsParameters)
{
    const ClassCase& c = GetParam();
    const Ref<SG::Controller> deformer = SGTest::makeController(c.className);
    EXPECT_EQ(deformer->getName(), c.controllerName);
    // A wrong count does not stop the test, so the loop below can still report which key is
    // missing or different.
    EXPECT_EQ(deformer->getVariables().size(), c.keys.size());
    for (const Key& k : c.keys) {
        // Adds the key to the message of a failure in this pass, since the checks below are the
        // same for every key.
        SCOPED_TRACE(k.key);
        const Ref<Core::Variable> variable = deformer->findVariable(k.key);
        // Stops here on a missing key, because the next lines dereference the variable.
        ASSERT_TRUE(variable);
        EXPECT_EQ(variable->getDescription(), k.description);
        // The first flag goes with the kind: 1 for an integer, 0 for a float or a vector.
        EXPECT_EQ(variable->getFlag1(), k.kind == 'i' ? 1 : 0);
        EXPECT_EQ(variable->getNotify(), 0);
        EXPECT_EQ(variable->getFlag3(), 0);
        if (k.kind == 'i') {
            // The pointer form of dynamic_cast gives null for another kind, so the assertion below
            // catches a retyped variable before its value is read.
            auto* integer = dynamic_cast<Core::IntegerVariable*>(variable.get());
            ASSERT_TRUE(integer);
            EXPECT_EQ(integer->getValue(), int32_t(k.value));
        } else if (k.kind == 'f') {
            auto* number = dynamic_cast<Core::FloatVariable*>(variable.get());
            ASSERT_TRUE(number);
            EXPECT_EQ(number->getValue(), k.value);
        } else {
            auto* vector = dynamic_cast<Core::Vector3Variable*>(variable.get());
            ASSERT_TRUE(vector);
            EXPECT_EQ(vector->getValue().x, k.value);
            EXPECT_EQ(vector->getValue().y, k.value);
            EXPECT_EQ(vector->getValue().z, k.value);
        }
    }
    // Written and read back by class name, it writes the same bytes.
    std::ostringstream out;
    Core::writeObject(out, deformer);
    std::istringstream in(out.str());
    const Ref<SG::Controller> back = Core::readObject<SG::Controller>(in);
    ASSERT_TRUE(back);
    std::ostringstream again;
    Core::writeObject(again, back);
    // Comparing the two texts covers whatever the writer puts out, without naming the fields one
    // by one.
    EXPECT_EQ(again.str(), out.str());
}

// The last argument names each test after its controller, so the Bend row ends in "/Bend" rather
// than in an index.
INSTANTIATE_TEST_SUITE_P(Table, DeformerClass, testing::ValuesIn(kClasses),
                         [](const testing::TestParamInfo<ClassCase>& c) { return std::string(c.param.controllerName); });

class DeformerStream : public SGTest::LibraryFixture {};

TEST_F(DeformerStream, AModelWithEveryDeformerReadsBackToTheSameBytes)
{
    const Ref<SG::Model> model = SGTest::modelWith(SGTest::makeLattice(), {});
    for (const ClassCase& c : kClasses) {
        Ref<SG::Controller> deformer = SGTest::makeController(c.className);
        for (const Key& k : c.keys) {
            // The values 2, 0.75 and (0.1, 0.2, 0.3) differ from the defaults in the table, so a
            // value that fell back to its default on reading cannot pass for the one written. The
            // model is only streamed here and not updated.
            if (k.kind == 'i')
                SGTest::setInteger(*deformer, k.key, 2);
            else if (k.kind == 'f')
                SGTest::setFloat(*deformer, k.key, 0.75f);
            else
                SGTest::setVector(*deformer, k.key, {0.1f, 0.2f, 0.3f});
        }
        model->addController(deformer);
    }
    std::ostringstream out;
    Core::writeObject(out, model);
    std::istringstream in(out.str());
    const Ref<SG::Model> back = Core::readObject<SG::Model>(in);
    ASSERT_TRUE(back);
    // The model starts with no controllers, so one for each row must come back.
    ASSERT_EQ(back->getControllerCount(), std::size(kClasses));
    std::ostringstream again;
    Core::writeObject(again, back);
    EXPECT_EQ(again.str(), out.str());
}

TEST_F(DeformerStream, ADroppedKeyKeepsItsDefaultAndAnExtraEaseDoesNothing)
{
    Ref<SG::Controller> written = SGTest::makeController("BendController");
    // Removed before writing, so the stream has no "Radius" and the value checked after reading
    // can only come from the object that the reader creates.
    written->removeVariable(written->findVariable("Radius"));
    Ref<Core::FloatVariable> ease(new Core::FloatVariable);
    // Not zero, so that an effect of the extra key could show in the vertices.
    ease->setValue(5);
    written->addVariable("Ease", ease, "ease");
    SGTest::setFloat(*written, "Angle", 1.3f);
    std::ostringstream out;
    Core::writeObject(out, written);
    std::istringstream in(out.str());
    const Ref<SG::Controller> read = Core::readObject<SG::Controller>(in);
    ASSERT_TRUE(read);
    // The reference form of dynamic_cast throws on another kind, so this checks the type as well
    // as Bend's default of 1.
    EXPECT_EQ(dynamic_cast<Core::FloatVariable&>(*read->findVariable("Radius")).getValue(), 1.0f);

    // Each controller gets its own lattice, because the update moves the vertices in place.
    const Ref<SG::Mesh> withEase = SGTest::makeLattice();
    SGTest::modelWith(withEase, {read})->updateTree(0);
    Ref<SG::Controller> plain = SGTest::makeController("BendController");
    SGTest::setFloat(*plain, "Angle", 1.3f);
    const Ref<SG::Mesh> without = SGTest::makeLattice();
    SGTest::modelWith(without, {plain})->updateTree(0);
    // Both controllers run the same code on the same numbers, so the distance must be exactly 0
    // and no tolerance is needed.
    for (uint32_t i = 0; i < without->getVertexCount(); ++i)
        EXPECT_EQ(withEase->getVertex(i).position.distance(without->getVertex(i).position), 0.0f);
}

TEST_F(DeformerStream, AKeyOfAnotherKindTakesThePreviousEvaluationOfItsKind)
{
    // Bend evaluates "Direction" just before "Radius": a "Radius" that became an integer
    // leaves the float value at the direction.
    Ref<SG::Controller> retyped = SGTest::makeController("BendController");
    retyped->addVariable("Radius", Ref<Core::Variable>(new Core::IntegerVariable), "radius");
    SGTest::setFloat(*retyped, "Angle", 1);
    // Set to 0.5 and not to 1, the default of "Radius", so that a value carried over from the
    // direction can be told from a default radius.
    SGTest::setFloat(*retyped, "Direction", 0.5f);
    const Ref<SG::Mesh> a = SGTest::makeLattice();
    SGTest::modelWith(a, {retyped})->updateTree(0);

    Ref<SG::Controller> same = SGTest::makeController("BendController");
    // The expected shape comes from a real float radius equal to the direction, with the angle and
    // direction the same as above.
    SGTest::setFloat(*same, "Radius", 0.5f);
    SGTest::setFloat(*same, "Angle", 1);
    SGTest::setFloat(*same, "Direction", 0.5f);
    const Ref<SG::Mesh> b = SGTest::makeLattice();
    SGTest::modelWith(b, {same})->updateTree(0);
    for (uint32_t i = 0; i < a->getVertexCount(); ++i)
        EXPECT_EQ(a->getVertex(i).position.distance(b->getVertex(i).position), 0.0f);
}

} // namespace
