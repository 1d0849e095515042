/*
 * Checks a keyed table of variables: lookup and evaluation, replacement, ownership, time edits and
 * streaming. The fixture gives each test a new map with a float under Radius and a string under
 * Texture, and the tests change it or read a stream into it. Variables are reference-counted, so
 * the tests hold their own references to watch what the map releases. An owner is a back link
 * without a count and reaches only variables added after it is set, so setOwner has to come before
 * addVariable.
 */
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/stream/Stream.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VariableMap.h"
#include "Math/Envelope.h"
#include "Math/PeriodicFunction.h"
#include "ParamsFixture.h"
#include "TestNode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Core::Ref;

Ref<Core::FloatVariable> floatOf(float value)
{
    Ref<Core::FloatVariable> v(new Core::FloatVariable);
    v->setValue(value);
    return v;
}

Ref<Core::StringVariable> stringOf(const std::string& value)
{
    Ref<Core::StringVariable> v(new Core::StringVariable);
    v->setValue(value);
    return v;
}

// A node's parameter table as an effect's constructor fills it.
class VariableMapTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        map = new Core::VariableMap;
        map->addVariable("Radius", floatOf(4), "blur radius (in pixels)");
        map->addVariable("Texture", stringOf("logo"), "source texture");
    }

    std::string bytesOf(const Ref<Core::VariableMap>& m)
    {
        std::stringstream s;
        m->write(s);
        return s.str();
    }

    Ref<Core::VariableMap> map;
};

TEST_F(VariableMapTest, EvaluatesByKeyAndLeavesAbsentKeysAlone)
{
    Core::FloatValue radius;
    map->evaluate("Radius", 0, &radius);
    EXPECT_EQ(radius.getValue(), 4.0f);

    Core::FloatValue absent;
    map->evaluate("Angle", 0, &absent);
    EXPECT_EQ(absent.getValue(), 0.0f);
    // Starting from 7 tells an untouched value from one set to zero, which the fresh value above
    // cannot.
    Core::IntegerValue preset;
    preset.setValue(7);
    map->evaluate("radius", 0, &preset); // keys are case-sensitive
    EXPECT_EQ(preset.getValue(), 7);
    EXPECT_FALSE(map->findVariable("Angle"));
    EXPECT_EQ(map->findVariable("Texture")->getDescription(), "source texture");
}

TEST_F(VariableMapTest, AddingUnderAnExistingKeyReplacesAndReleases)
{
    Ref<Core::Variable> first = map->findVariable("Radius");
    // One reference is held by the map and one by this test. After the replacement only the test's
    // own is left.
    EXPECT_EQ(first->getRefCount(), 2);
    map->addVariable("Radius", floatOf(8), "wider");
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(map->getVariables().size(), 2u);
    Core::FloatValue radius;
    map->evaluate("Radius", 0, &radius);
    EXPECT_EQ(radius.getValue(), 8.0f);

    // A null variable is skipped, so the key Angle is not created either and the count stays at 2.
    map->addVariable("Angle", nullptr, "ignored");
    map->add(nullptr);
    EXPECT_EQ(map->getVariables().size(), 2u);
}

TEST_F(VariableMapTest, ReadingReplacesNamedKeysAndKeepsTheOthers)
{
    Ref<Core::VariableMap> stored(new Core::VariableMap);
    auto radius = floatOf(12);
    radius->setFunction(Ref<Math::SinusFunction>(new Math::SinusFunction));
    stored->addVariable("Radius", radius, "from the file");
    std::stringstream s;
    stored->write(s);

    // The stream names only Radius, which is replaced whole, with its description and function.
    // Texture is not in it and stays.
    map->read(s);
    EXPECT_EQ(map->getVariables().size(), 2u);
    EXPECT_EQ(map->findVariable("Radius")->getDescription(), "from the file");
    EXPECT_EQ(Core::refCast<Core::StringVariable>(map->findVariable("Texture"))->getValue(), "logo");
    Core::FloatValue value;
    map->evaluate("Radius", 0.5f, &value);
    EXPECT_EQ(value.getValue(), 13.0f); // 12 + the sine at its peak
}

TEST_F(VariableMapTest, WritesInBytewiseKeyOrder)
{
    Ref<Core::VariableMap> m(new Core::VariableMap);
    // Capitals come before small letters in byte order, so B leads although it is added last.
    for (const char* key : {"b", "a", "B"})
        m->addVariable(key, floatOf(0), "");
    std::istringstream in(bytesOf(m));
    // The count comes before the objects and has to be consumed before the first of them can be
    // read.
    EXPECT_EQ(Core::readU32(in), 3u);
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i)
        order.push_back(Core::readObject<Core::Variable>(in)->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
}

TEST_F(VariableMapTest, OwnerGoesToVariablesAddedAfterwards)
{
    const auto effect = TestNode::make("effect");
    const auto other = TestNode::make("other");
    map->setOwner(effect);
    map->addVariable("Angle", floatOf(0), "");
    map->setOwner(other);
    map->addVariable("Scale", floatOf(1), "");
    // Radius was added in SetUp, before an owner was set. Setting a second owner later does not
    // move Angle to it.
    EXPECT_EQ(map->findVariable("Radius")->getOwner(), nullptr);
    EXPECT_EQ(map->findVariable("Angle")->getOwner().get(), effect.get());
    EXPECT_EQ(map->findVariable("Scale")->getOwner().get(), other.get());
    EXPECT_EQ(map->getOwner().get(), other.get());
    EXPECT_EQ(effect->getRefCount(), 1); // the back links count nothing

    // This reference keeps the variable alive after its removal, so that its cleared owner can be
    // checked.
    Ref<Core::Variable> angle = map->findVariable("Angle");
    map->removeVariable(angle);
    EXPECT_FALSE(map->findVariable("Angle"));
    EXPECT_EQ(angle->getOwner(), nullptr);
}

// A track node owns its parameter table and names itself its owner while it is built.
struct Effect : TestNode, Core::VariableMap {
    Effect()
    {
        // Set before the variable is added, since earlier variables would not receive the owner
        // and their changes would not reach the node.
        setOwner(this);
        Ref<Core::FloatVariable> radius(new Core::FloatVariable);
        radius->setNotify(1);
        addVariable("Radius", radius, "blur radius (in pixels)");
    }
    void read(std::istream& in) override { Core::VariableMap::read(in); }
    void write(std::ostream& out) override { Core::VariableMap::write(out); }
};

TEST_F(VariableMapTest, NodeOwnsItsTableWithoutKeepingItselfAlive)
{
    Ref<Effect> effect(new Effect);
    EXPECT_EQ(effect->getRefCount(), 1);
    Core::refCast<Core::FloatVariable>(effect->findVariable("Radius"))->setValue(2);
    // The single setValue reaches the node through the owner link as one release and one init;
    // building the node has counted neither.
    EXPECT_EQ(effect->releases, 1);
    EXPECT_EQ(effect->inits, 1);
    // Dropping the last reference frees the node and its variables (LeakSanitizer checks).
}

TEST_F(VariableMapTest, TimeEditsReachTheEnvelopes)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    // The second argument is the key's time, so the keys lie at 1 and 2. Shifting by 1 moves them
    // to 2 and 3, and scaling by 3 around 2 leaves the first at 2 and takes the last to 5.
    envelope->insertKey(Math::Envelope::makeLinearKey(0, 1));
    envelope->insertKey(Math::Envelope::makeLinearKey(1, 2));
    // The variable must share this envelope rather than copy it, because the edits are checked
    // through the test's own reference.
    Core::Ref<Core::FloatVariable>(Core::refCast<Core::FloatVariable>(map->findVariable("Radius")))
        ->setEnvelope(envelope);
    map->shiftTime(1);
    EXPECT_EQ(envelope->firstTime(), 2.0f);
    map->scaleTime(2, 3);
    EXPECT_EQ(envelope->lastTime(), 5.0f); // (3 - 2) * 3 + 2
}

TEST_F(VariableMapTest, RoundTripAsAnObject)
{
    std::stringstream s;
    Core::writeObject(s, map);
    const auto back = Core::readObject<Core::VariableMap>(s);
    // Comparing written bytes covers whatever the map streams at once, and works because the keys
    // are written in a fixed order.
    EXPECT_EQ(bytesOf(back), bytesOf(map));
}

TEST_F(VariableMapTest, ForeignObjectFailsAfterKeepingTheVariablesBefore)
{
    std::stringstream s;
    // The count promises two variables, but the second object is an envelope. The read throws
    // there, and the one already added stays in the map.
    Core::writeU32(s, 2);
    Core::writeObject(s, Ref<Core::Variable>(floatOf(1)));
    Core::writeObject(s, Ref<Math::Envelope>(new Math::Envelope));
    Ref<Core::VariableMap> m(new Core::VariableMap);
    try {
        m->read(s);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("unable to read Core::Variable but found", 0), 0u) << e.what();
    }
    EXPECT_EQ(m->getVariables().size(), 1u);
}

TEST_F(VariableMapTest, HostileCountFailsCleanly)
{
    // The count claims over four billion variables while one follows, so the read has to throw
    // rather than trust it.
    std::stringstream s;
    Core::writeU32(s, 0xffffffffu);
    Core::writeObject(s, Ref<Core::Variable>(floatOf(1)));
    EXPECT_THROW(map->read(s), std::runtime_error);

    // Without a known length the variables run out: the missing frame is no variable.
    std::stringstream t;
    Core::writeU32(t, 0xffffffffu);
    Core::writeObject(t, Ref<Core::Variable>(floatOf(1)));
    UnseekableBuffer unseekable(t.str());
    std::istream in(&unseekable);
    EXPECT_THROW(map->read(in), std::runtime_error);
}

} // namespace
