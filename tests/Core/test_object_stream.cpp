/*
 * Checks the byte form of single fields and whole objects, and the registry that turns class names
 * into objects. An object is stored as its class name, ended by a zero byte, followed by whatever
 * its own write() puts out, with no length. A reader must therefore consume exactly what was
 * written, or the next field is misread, and many tests put a known number after the object to
 * check this. For an unknown class the untyped ClassRegistry::readObject returns a null reference,
 * while the typed Core::readObject throws.
 */
#include "Core/stream/ClassRegistry.h"
#include "Core/container/Property.h"
#include "Core/container/Resource.h"
#include "Core/stream/Stream.h"
#include "RegistryFixture.h"
#include "TestNode.h"

#include <sstream>

namespace {

using ObjectStreamTest = RegistryTest;

TEST(StringStream, ZeroTerminatedStrings)
{
    std::stringstream s;
    Core::writeString(s, "");
    Core::writeString(s, std::string("ab\0cd", 5));
    // The empty string is one zero byte; the second adds a, b, 0, c, d and its own closing zero,
    // seven bytes in total.
    EXPECT_EQ(s.str(), std::string("\0ab\0cd\0", 7));
    EXPECT_EQ(Core::readString(s), "");
    EXPECT_EQ(Core::readString(s), "ab"); // an inner zero ends the string ...
    EXPECT_EQ(Core::readString(s), "cd"); // ... and the rest reads as the next field
    EXPECT_TRUE(s.good());
}

// The returned value looks like that of a whole string, so a caller has to look at the stream
// state to tell that the data was cut off.
TEST(StringStream, UnterminatedStringKeepsItsBytesAndFailsTheStream)
{
    std::istringstream s("abc");
    EXPECT_EQ(Core::readString(s), "abc");
    EXPECT_TRUE(s.fail());
    EXPECT_EQ(Core::readU32(s), 0u); // later counts read as 0
    EXPECT_EQ(Core::readString(s), "");
}

TEST(StringStream, LittleEndianFields)
{
    std::stringstream s;
    Core::writeU32(s, 0x01020304u);
    Core::writeI32(s, -2);
    Core::writeFloat(s, 1.0f);
    Core::writeByte(s, 0xab);
    // Lowest byte first, 4 + 4 + 4 + 1 = 13 bytes: -2 is fe ff ff ff, and 1.0f, whose bits are
    // 0x3f800000, ends in 80 3f.
    EXPECT_EQ(s.str(), std::string("\x04\x03\x02\x01\xfe\xff\xff\xff\x00\x00\x80\x3f\xab", 13));
    EXPECT_EQ(Core::readU32(s), 0x01020304u);
    EXPECT_EQ(Core::readI32(s), -2);
    EXPECT_EQ(Core::readFloat(s), 1.0f);
    EXPECT_EQ(Core::readByte(s), 0xab);
    EXPECT_EQ(Core::readU32(s), 0u);
    EXPECT_TRUE(s.fail());
}

TEST_F(ObjectStreamTest, RoundTripKeepsClassFieldsAndPosition)
{
    Core::Ref<Core::StringProperty> p(new Core::StringProperty("Alias", "logo"));
    std::stringstream s;
    Core::writeObject(s, p);
    Core::writeU32(s, 77); // a field after the object
    // The four bytes taken off are the trailing 77, so this is where the object ends and where the
    // reader must stop.
    const auto written = s.str().size() - 4;

    auto back = Core::readObject<Core::Property>(s);
    EXPECT_EQ(static_cast<size_t>(s.tellg()), written);
    auto typed = Core::refCast<Core::StringProperty>(back);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->getName(), "Alias");
    EXPECT_EQ(typed->getValue(), "logo");
    EXPECT_EQ(Core::readU32(s), 77u);
}

TEST_F(ObjectStreamTest, UntypedReadOfUnknownNameStopsAfterTheName)
{
    std::stringstream s;
    Core::writeString(s, "NoSuchClass");
    Core::writeU32(s, 5);
    // With no length stored, the unknown object's data cannot be skipped, so the stream stays
    // right behind the name and the 5 is still there to read.
    EXPECT_FALSE(Core::ClassRegistry::instance().readObject(s));
    EXPECT_EQ(Core::readU32(s), 5u);
}

TEST_F(ObjectStreamTest, TypedReadFailsOnUnknownWrongOrCutClass)
{
    const std::string message = "unable to read Core::Property but found Core::Streamable* ";
    std::stringstream unknown;
    Core::writeString(unknown, "NoSuchClass");
    std::stringstream resource; // read whole, then rejected as not a property
    Core::writeObject(resource, Core::Ref<Core::Resource>(new Core::Resource));
    Core::writeU32(resource, 9); // the field after it
    struct Case {
        const char* name;
        std::string bytes;
        // True only where the class is registered and its data complete. The same flag decides
        // below whether the field after the object is checked.
        bool untypedReadsAnObject;
        const char* why; // in plain words, in brackets after the message
    };
    // The third case spells a registered name in full, so only the missing zero byte can make it
    // fail.
    const Case cases[] = {
        {"unknown class", unknown.str(), false, "(its class is none this player knows)"},
        {"wrong class", resource.str(), true, "(it is a Core::Resource)"},
        {"class name with no zero byte", "IntegerProperty", false, "(the data ends before it)"},
        {"empty stream", "", false, "(the data ends before it)"},
    };
    for (const Case& c : cases) {
        // Both reads start from the first byte, so each gets its own stream over the same bytes.
        std::istringstream untyped(c.bytes);
        EXPECT_EQ(static_cast<bool>(Core::ClassRegistry::instance().readObject(untyped)), c.untypedReadsAnObject)
            << c.name;

        std::istringstream typed(c.bytes);
        try {
            Core::readObject<Core::Property>(typed);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message + c.why) << c.name;
        }
        if (c.untypedReadsAnObject) {
            EXPECT_EQ(Core::readU32(typed), 9u) << c.name << ": the whole frame was consumed";
        }
    }
}

TEST_F(ObjectStreamTest, WritingUnregisteredOrNullObjects)
{
    std::stringstream s;
    Core::writeObject(s, TestNode::make("x")); // not registered: empty class name
    // One zero for the empty class name, two bytes for the node name x, four for its child count:
    // seven in total. An object written this way has no class name to be created from again.
    EXPECT_EQ(s.str(), std::string("\0x\0\0\0\0\0", 7));
    try {
        // The null reference has to be noticed before any output, because a class name already
        // written would shift the fields after it.
        Core::writeObject(s, Core::Ref<Core::Property>());
        ADD_FAILURE() << "no error";
    } catch (const std::bad_typeid& e) {
        EXPECT_STREQ(e.what(), "Attempted a typeid of NULL pointer!");
    }
    EXPECT_EQ(s.str().size(), 7u) << "nothing written for the null object";
}

// Every Core class is created by its registered name and writes that name back.
TEST_F(ObjectStreamTest, CoreClassesRoundTripByName)
{
    const char* names[] = {"FloatProperty",   "IntegerProperty", "StringProperty",  "Resource",
                           "StringVariable",  "IntegerVariable", "EnumVariable",    "FloatVariable",
                           "Vector2Variable", "Vector3Variable", "Vector4Variable", "VariableMap",
                           "SEL"};
    auto& registry = Core::ClassRegistry::instance();
    for (const char* name : names) {
        Core::Ref<Core::Streamable> object = registry.create(name);
        ASSERT_TRUE(object) << name;
        // The reference returned here is the only one: the registry keeps none to what it creates.
        EXPECT_EQ(object->getRefCount(), 1) << name;
        std::stringstream s;
        registry.writeObject(s, object);
        Core::writeU32(s, 0x5a5a5a5au);
        EXPECT_EQ(Core::readString(s), name);
        // Reading the name moved the stream past it, and readObject needs that name to choose the
        // class, so go back to the start.
        s.seekg(0);
        Core::Ref<Core::Streamable> back = registry.readObject(s);
        ASSERT_TRUE(back) << name;
        // typeid gives the dynamic type only for an expression of polymorphic class type, so it is
        // applied to references to the objects and not to the Ref holders.
        const Core::Streamable &made = *object, &read = *back;
        EXPECT_EQ(typeid(read), typeid(made)) << name;
        EXPECT_EQ(Core::readU32(s), 0x5a5a5a5au) << name << ": the read stops where the write did";
    }
}

TEST_F(ObjectStreamTest, LaterRegistrationReplacesTheCreator)
{
    auto& registry = Core::ClassRegistry::instance();
    registry.registerClass<Core::IntegerProperty>("Thing");
    registry.registerClass<Core::FloatProperty>("Thing");
    // The cast succeeds only if the second registration won, since an IntegerProperty is what the
    // first one would have made.
    EXPECT_TRUE(Core::refCast<Core::FloatProperty>(registry.create("Thing")));
    EXPECT_TRUE(registry.getCreator(typeid(Core::Resource)));
    EXPECT_FALSE(registry.create("Nothing"));
}

TEST_F(ObjectStreamTest, DestroyedRegistryComesBackEmpty)
{
    Core::ClassRegistry::destroyInstance();
    // Resource could be created before the destroy, so a null result shows that the new instance
    // starts without the old registrations.
    EXPECT_FALSE(Core::ClassRegistry::instance().create("Resource"));
}

TEST_F(ObjectStreamTest, NestingIsBounded)
{
    Core::ClassRegistry::instance().registerClass<TestNode>("TestNode");
    // A chain of nodes deeper than the limit, written by hand so writing needs no recursion.
    std::stringstream s;
    // Ten levels past the limit. The frames themselves are well formed, each with one child and
    // the last with none, so depth is the only reason left for the read to throw.
    const int depth = Core::ClassRegistry::maxNesting + 10;
    for (int i = 0; i < depth; ++i) {
        Core::writeString(s, "TestNode");
        Core::writeString(s, "n");
        Core::writeU32(s, i + 1 < depth ? 1 : 0);
    }
    EXPECT_THROW(Core::readObject<Core::Node>(s), std::runtime_error);

    // A deep-but-allowed chain reads.
    std::stringstream ok;
    // The count is 1 for the first 99 nodes and 0 for the last, which closes the chain.
    for (int i = 0; i < 100; ++i) {
        Core::writeString(ok, "TestNode");
        Core::writeString(ok, "n");
        Core::writeU32(ok, i + 1 < 100 ? 1 : 0);
    }
    EXPECT_TRUE(Core::readObject<Core::Node>(ok));
}

} // namespace
