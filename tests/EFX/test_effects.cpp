// The effect base ("DrawMode") and the twelve scene and procedural effect classes:
// their declared parameters and the stream round trip by class name.
#include "EFX/EFXFixture.h"

#include "Core/stream/ClassRegistry.h"
#include "EFX/track/DrawModes.h"
#include "EFX/track/Effect.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using EFXTestText::describeParameters;

// One row per effect class. Both parameterised tests below use it: the name creates the object
// through the registry, and the text is compared whole, so a single changed description, flag,
// default or added parameter fails the row of its class.
struct Declared {
    const char* name; // registered class name
    const char* parameters; // EFXTestText::describeParameters of a new object
    // gtest finds this overload by argument-dependent lookup and prints the class name in place of
    // the whole multi-line parameter text.
    friend void PrintTo(const Declared& c, std::ostream* os) { *os << c.name; }
};

// Keys, descriptions, flags (flag1, notify, flag3), kinds and defaults, in key order.
const Declared kDeclared[] = {
    {"SceneEffect",
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Scene: 3d scene flags=110 String \"\"\n"
     "Time Offset: offset time in seconds flags=000 Float 0\n"},
    {"SplineBrushEffect",
     "Brush: texture flags=110 String \"\"\n"
     "BrushSize: brush size flags=000 Float 32\n"
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "Dissolve: dissolve flags=000 Float 0.5\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Position: position flags=000 Vector2 320,240\n"
     "Segments: path segments per second flags=000 Float 16\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"DiffusionEffect",
     "Color: rgba color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Resolution: mesh resolution flags=110 Integer 16\n"
     "Scale: scaling factors flags=000 Vector2 1,1\n"
     "Texture: texture flags=110 String \"\"\n"
     "Type: diffusion type flags=000 Enum (none)=0 of 11\n"},
    {"CreationRaysEffect",
     "Color: RGBA Color flags=010 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Duration: ray duration flags=010 Float 0.4\n"
     "Frequency: ray frequency flags=110 Float 5\n"
     "LineSize: line size flags=100 Float 1\n"
     "Position: position flags=010 Vector2 0.5,0.5\n"
     "Radius: ray radius flags=010 Float 0.6\n"
     "Randomness: randomness flags=010 Float 0.4\n"
     "Size: ray size flags=010 Float 0.2\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"CreationQuadsEffect",
     "Color: RGBA Color flags=010 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Duration: ray duration flags=010 Float 0.4\n"
     "Frequency: ray frequency flags=110 Float 5\n"
     "Position: position flags=010 Vector2 0.5,0.5\n"
     "Radius: ray radius flags=010 Float 0.6\n"
     "Randomness: randomness flags=010 Float 0.4\n"
     "Size: ray size flags=010 Float 0.2\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"BlocksEffect",
     "Angle: angle flags=110 Float 360\n"
     "Closure: closure flags=000 Float 0.1\n"
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "Cols: mesh resolution flags=110 Integer 16\n"
     "Distance: distance flags=110 Float 1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Outline: polygon outline flags=000 Float 2\n"
     "Position: position flags=010 Vector2 0.5,0.5\n"
     "Randomness: closure flags=110 Float 0.1\n"
     "Rows: mesh resolution flags=110 Integer 16\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"DistortEffect",
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "Cols: mesh resolution flags=110 Integer 24\n"
     "Distort: distortion flags=010 Float 0\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Frequency: frequency flags=010 Float 10\n"
     "Rows: mesh resolution flags=110 Integer 32\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"BitmapExplosionEffect",
     "Angle: angle flags=000 Float 0\n"
     "Color: RGBA color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Explode: explode state flags=000 Float 0\n"
     "Height: height flags=110 Float 1\n"
     "Particle: texture flags=110 String \"\"\n"
     "Position: position flags=000 Vector2 0.5,0.5\n"
     "Scale: scale flags=010 Float 1\n"
     "Texture: texture flags=110 String \"\"\n"
     "Width: width flags=110 Float 1\n"},
    {"KnifeExplosionEffect",
     "Angle: rotation angle flags=000 Float 0\n"
     "Color: RGBA color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Explode: explode state flags=000 Float 0\n"
     "Gravity: gravity factor flags=100 Float 1\n"
     "Knives: number of slices flags=110 Integer 8\n"
     "Outline: polygon outline flags=000 Float 2\n"
     "Position: position flags=000 Vector2 0.5,0.5\n"
     "Randomness: randomness flags=110 Float 0.1\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"DeformerEffect",
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "Cols: mesh resolution flags=110 Integer 32\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Duration: duration (in seconds) flags=010 Float -1\n"
     "Operator: deformer operation flags=000 Enum nothing=0 of 7\n"
     "Position: position flags=010 Vector2 0.5,0.5\n"
     "Pressure: pressure (per second) flags=010 Float 1\n"
     "Radius: radius flags=010 Float 1\n"
     "Randomness: Randomness flags=110 Float 0\n"
     "Rows: mesh resolution flags=110 Integer 24\n"
     "Segments: segments (per second) flags=110 Float 16\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"TunnelEffect",
     "Circular Amplitude: amplitude flags=000 Float 0.5\n"
     "Circular Frequency: frequency flags=000 Float 11\n"
     "Circular Speed: speed flags=000 Float 35\n"
     "Cols: mesh resoltion flags=110 Integer 64\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Frequency X: frequency flags=000 Float 4\n"
     "Frequency Y: frequency flags=000 Float 27\n"
     "Length: z-axis length flags=110 Float 100\n"
     "Linear Amplitude: amplitude flags=000 Float 0.5\n"
     "Linear Speed: speed flags=000 Float 60\n"
     "Param 1: paramater flags=010 Float 0.1\n"
     "Param 2: paramater flags=010 Float 0.4\n"
     "Param 3: paramater flags=010 Float 0.5\n"
     "Param 4: paramater flags=010 Float 0.6\n"
     "Param 5: paramater flags=010 Float 0\n"
     "Param 6: paramater flags=010 Float 0\n"
     "Position: position flags=000 Vector2 0,0\n"
     "Rotation: y-axis rotation flags=000 Float 0\n"
     "Rows: mesh resoltion flags=110 Integer 64\n"
     "Speed: speed flags=000 Float 1\n"
     "Texture: texture flags=110 String \"\"\n"
     "Z Position: z-axis position flags=000 Float 0\n"},
    {"TentacleEffect",
     "Color: RGBA color flags=000 Vector4 1,1,1,1\n"
     "Direction: initial direction flags=110 Float 0\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Effector: position flags=000 Vector2 320,240\n"
     "End Size: end quad size flags=110 Float 4\n"
     "Height: quad height flags=110 Float 1\n"
     "Length: total tentacle length flags=110 Float 320\n"
     "Max. Angle: max. joint angle flags=110 Float 0.3926991\n"
     "Max. Change: max change per iteration flags=100 Float 0.002\n"
     "Min. Angle: min. joint angle flags=110 Float -0.3926991\n"
     "Num. Iterations: number of IK iterations flags=100 Integer 10\n"
     "Num. Joints: number of joints flags=110 Integer 8\n"
     "Position: position flags=110 Vector2 0,240\n"
     "Spacing: space between each joints flags=110 Float 1\n"
     "Start Size: start quad size flags=110 Float 16\n"
     "Texture: texture flags=110 String \"\"\n"
     "Width: quad width flags=110 Float 1\n"},
};

// Creation goes through the registry by name, not through a constructor, so a class missing from
// the registry cannot pass the tests that use this helper. The cast narrows the registry's general
// object to an effect.
Ref<EFX::Effect> create(const char* className)
{
    return Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create(className));
}

// Gives every parameter a value other than its default and flips its flags.
void changeEverything(Core::VariableMap& map)
{
    // Variables are told apart by their dynamic type. A kind without a branch below would keep its
    // value and only have its flags flipped, so a new variable kind needs a branch here for the
    // round trip to cover its value.
    for (const auto& [key, variable] : map.getVariables()) {
        Core::Variable* v = variable.get();
        // Every step moves away from the declared default: a Float of 0.5 becomes 2, an Integer of
        // 16 becomes 19, and an Enum takes its last entry, so "DrawMode" goes from 1 to 26.
        // Strings are built from their own key, which gives "Brush name" and "Texture name" in the
        // spline brush, so two swapped strings would show.
        if (auto* f = dynamic_cast<Core::FloatVariable*>(v))
            f->setValue(f->getValue() + 1.5f);
        else if (auto* i = dynamic_cast<Core::IntegerVariable*>(v))
            i->setValue(i->getValue() + 3);
        else if (auto* e = dynamic_cast<Core::EnumVariable*>(v))
            e->setValue(e->getEntries().back().value);
        else if (auto* s = dynamic_cast<Core::StringVariable*>(v))
            s->setValue(key + " name");
        else if (auto* v2 = dynamic_cast<Core::Vector2Variable*>(v))
            v2->setValue(v2->getValue() + Math::Vector2(0.25f, -0.5f));
        else if (auto* v4 = dynamic_cast<Core::Vector4Variable*>(v))
            v4->setValue(v4->getValue() + Math::Vector4(0.25f, -0.5f, 0.75f, -1));
        // The flags are flipped after the value, so each value is assigned while its variable
        // still has its declared flags. A "DrawMode" declared as 101 ends as 010, which lets the
        // round trip catch a flag that is dropped or stored in the wrong place.
        v->setFlag1(!v->getFlag1());
        v->setNotify(!v->getNotify());
        v->setFlag3(!v->getFlag3());
    }
}

// Carries a row of kDeclared into each TEST_P body. Two bodies and twelve rows give 24 separate
// tests, so one class that differs does not hide the results of the others.
class EffectParameters : public EFXTest, public ::testing::WithParamInterface<Declared> {};

// Checks a fresh object that nothing has initialised or changed. The text is taken at time 0, and
// the assertion on the reference ends the test before a null one would be dereferenced.
TEST_P(EffectParameters, DeclaredAsStored)
{
    const Ref<EFX::Effect> effect = create(GetParam().name);
    ASSERT_TRUE(effect);
    EXPECT_EQ(describeParameters(*effect, 0), GetParam().parameters);
    // The "DrawMode" parameter already holds 1 ("src over") at this point. Reading 0 shows that
    // getDrawMode returns a separately stored number and does not look at the parameter.
    EXPECT_EQ(effect->getDrawMode(), 0); // until an init stores the mode
}

// Writes a fully changed effect to a stream and reads it back. Changing everything first matters:
// a reader that only built a new object of the right class would return defaults, and those would
// equal an unchanged original.
TEST_P(EffectParameters, RoundTripByClassName)
{
    const Ref<EFX::Effect> effect = create(GetParam().name);
    changeEverything(*effect);
    // The name and the time interval belong to the node and are not in the parameter texts listed
    // above, so they are changed here and compared through their own getters after reading.
    effect->setName("changed");
    effect->setTimeInterval({1.5f, 4});
    const std::string changed = describeParameters(*effect, 0);
    // Guards the test itself. If the changes had no effect, the comparison after reading could
    // succeed on defaults alone and would prove nothing.
    ASSERT_NE(changed, GetParam().parameters);

    std::stringstream bytes;
    Core::writeObject(bytes, effect);
    // The static type asked for is only the base class. The concrete class has to come from what
    // was written to the stream, which the class name check below confirms.
    const Ref<EFX::Effect> read = Core::readObject<EFX::Effect>(bytes);
    // typeid gives the most derived type only for an expression of polymorphic class type. Binding
    // the object to a plain reference first keeps the overloaded dereference out of the typeid
    // operand, where compilers may warn about its side effects.
    const EFX::Effect& readBack = *read;
    EXPECT_EQ(Core::ClassRegistry::instance().className(typeid(readBack)), GetParam().name);
    // Both sides are described at the same time, 0, so the texts differ only if a key,
    // description, flag, kind or value was lost or altered on the way.
    EXPECT_EQ(describeParameters(*read, 0), changed);
    EXPECT_EQ(read->getName(), "changed");
    EXPECT_EQ(read->getTimeInterval(), EFX::TimeInterval(1.5f, 4));
    EXPECT_EQ(bytes.peek(), EOF); // the stream holds nothing more than the node
}

// The last argument generates the suffix of each test name. gtest requires these suffixes to be
// unique and made of letters, digits and underscores, which the class names satisfy.
INSTANTIATE_TEST_SUITE_P(Classes, EffectParameters, ::testing::ValuesIn(kDeclared), caseName<Declared>);

// The parameter texts above show only the current entry and the number of entries. This test pins
// the names, numbers and order of the entries themselves, so inserting one in the middle fails
// here even if the default stays the same.
TEST_F(EFXTest, EnumerationEntriesInStoredOrder)
{
    // Joins each entry into "name=value", so a single vector comparison covers spelling, number
    // and order together.
    auto names = [](const Ref<EFX::Effect>& effect, const char* key) {
        std::vector<std::string> out;
        const auto e = Core::refCast<Core::EnumVariable>(effect->findVariable(key));
        for (const auto& entry : e->getEntries())
            out.push_back(entry.name + "=" + std::to_string(entry.value));
        return out;
    };
    EXPECT_EQ(names(create("DiffusionEffect"), "Type"),
              (std::vector<std::string>{"(none)=0", "top left=1", "towards center=2", "round bottom right=3",
                                        "circle center=4", "spiral center=5", "trumpet center=6",
                                        "out from center=7", "wobbly sinus=8", "wild z 1=9", "wild z 2=10"}));
    EXPECT_EQ(names(create("DeformerEffect"), "Operator"),
              (std::vector<std::string>{"nothing=0", "twirl=1", "expand=2", "trumpet=3", "reflect=4",
                                        "center out=5", "wave=6"}));
    const std::vector<std::string> modes = names(create("TunnelEffect"), "DrawMode");
    // An assertion, not an expectation, because modes[6] and back() below may only be read when
    // the list is long enough. Of the 27 modes, the first, the seventh and the last are checked by
    // name.
    ASSERT_EQ(modes.size(), 27u);
    EXPECT_EQ(modes.front(), "src=0");
    EXPECT_EQ(modes[6], "screen=6");
    EXPECT_EQ(modes.back(), "exclusion=26");
}

// An effect whose init stores the drawing mode, as the drawing effects do.
struct ModeReader : EFX::Effect {
    // Copies the current "DrawMode" value into the number that getDrawMode returns. With nothing
    // else in init, the test below sees the effect of that copy alone.
    void init() override { storeDrawMode(); }
    void release() override {}
};

// Follows the stored mode through 0, 1, 1 and 26: construction, first init, a parameter change
// without init, and a second init.
TEST_F(EFXTest, InitStoresTheDrawingMode)
{
    Ref<ModeReader> effect(new ModeReader);
    EXPECT_EQ(effect->getDrawMode(), 0);
    effect->init();
    EXPECT_EQ(effect->getDrawMode(), 1); // "src over"
    // The new value 26 stays in the parameter until the next init copies it, so code that changes
    // the mode of such an effect has to run init itself.
    Core::refCast<Core::EnumVariable>(effect->findVariable("DrawMode"))->setValueByName("exclusion");
    EXPECT_EQ(effect->getDrawMode(), 1); // no notify flag on the base's "DrawMode"
    effect->init();
    EXPECT_EQ(effect->getDrawMode(), 26);
}

} // namespace
