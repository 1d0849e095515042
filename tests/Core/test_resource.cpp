/*
 * Checks a resource's order value, its property list and its binary stream form. The streaming
 * tests write into an in-memory string stream, then compare the raw bytes or read them back into
 * another object. The form ends with the name and its terminator, a four-byte size and the data.
 * Expected bytes with zeros inside are built with an explicit length, since a plain literal would
 * stop at the first zero.
 */
#include "Core/container/Resource.h"
#include "Core/stream/Stream.h"
#include "RegistryFixture.h"

#include <sstream>

namespace {

using ResourceTest = RegistryTest;

TEST_F(ResourceTest, OrderIsNeverNegative)
{
    Core::Resource r;
    // The first element fixes the list's type, so the later braces convert to the same pair. -5
    // comes back as 0, while 0 and 100000 are unchanged.
    for (auto [given, stored] : {std::pair{-5, 0}, {0, 0}, {100000, 100000}}) {
        r.setOrder(given);
        EXPECT_EQ(r.getOrder(), stored) << given;
    }
}

TEST_F(ResourceTest, PropertiesAreDistinctObjectsFoundInOrder)
{
    Core::PropertyList list;
    Core::Ref<Core::Property> first(new Core::IntegerProperty("Height", 12));
    Core::Ref<Core::Property> second(new Core::IntegerProperty("Height", 40));
    list.addProperty(first);
    // Identity decides what is a duplicate, not the name: adding first again changes nothing, yet
    // second joins under the same name, which makes 2.
    list.addProperty(first);
    list.addProperty(second);
    EXPECT_EQ(list.getProperties().size(), 2u);
    EXPECT_EQ(list.findProperty("Height"), first);
    EXPECT_EQ(list.findPropertyAs<Core::IntegerProperty>("Height")->getValue(), 12);
    EXPECT_FALSE(list.findPropertyAs<Core::FloatProperty>("Height"));
    EXPECT_FALSE(list.findProperty("Width"));
    list.removeProperty(first);
    EXPECT_EQ(list.findProperty("Height"), second);
}

TEST_F(ResourceTest, DefaultPropertiesStreamTheirDefaults)
{
    std::stringstream s;
    Core::writeObject(s, Core::Ref<Core::IntegerProperty>(new Core::IntegerProperty));
    // 16 bytes for the class name, 8 for the second string and 4 for a zero value make 28,
    // terminators included.
    EXPECT_EQ(s.str(), std::string("IntegerProperty\0Integer\0\0\0\0\0", 28));
}

TEST_F(ResourceTest, StreamForm)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName("a.bin");
    std::stringstream empty;
    r->write(empty);
    EXPECT_EQ(empty.str(), std::string("\0\0\0\0a.bin\0\0\0\0\0", 14));

    r->setData("xyz", 3);
    r->addProperty(Core::Ref<Core::Property>(new Core::FloatProperty("Scale", 2.0f)));
    std::stringstream s;
    Core::writeObject(s, r);
    const std::string bytes = s.str();
    EXPECT_EQ(bytes.substr(bytes.size() - 7), std::string("\3\0\0\0xyz", 7));

    auto back = Core::readObject<Core::Resource>(s);
    EXPECT_EQ(back->getName(), "a.bin");
    // A fatal check, because the next line reads three bytes through the data pointer.
    ASSERT_EQ(back->getSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->getData()), 3), "xyz");
    EXPECT_EQ(back->findPropertyAs<Core::FloatProperty>("Scale")->getValue(), 2.0f);
}

TEST_F(ResourceTest, ReadingReplacesProperties)
{
    Core::Resource source;
    source.addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Alias", "a")));
    std::stringstream s;
    source.write(s);

    Core::Resource target;
    target.addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Flags", 8)));
    target.read(s);
    EXPECT_FALSE(target.findProperty("Flags"));
    EXPECT_TRUE(target.findProperty("Alias"));
    EXPECT_EQ(target.getData(), nullptr);
    EXPECT_EQ(target.getSize(), 0u);
}

TEST_F(ResourceTest, DataBeyondTheStreamFailsWithoutAllocatingIt)
{
    for (bool seekable : {true, false}) {
        std::stringstream s;
        Core::writeU32(s, 0);
        Core::writeString(s, "big");
        Core::writeU32(s, 0xfffffff0u); // claims ~4 GB
        s << "only a few bytes";
        std::string bytes = s.str();
        // A stream that cannot tell its length still fails, after reading what is there.
        struct Forward : std::stringbuf {
            using std::stringbuf::stringbuf;
            // Position queries and seeks to the end go through seekoff, so returning -1 makes them
            // fail.
            pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return -1; }
        } forward(bytes);
        std::istringstream plain(bytes);
        std::istream in(seekable ? plain.rdbuf() : static_cast<std::streambuf*>(&forward));
        Core::Resource r;
        try {
            r.read(in);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("resource \"big\" data"), std::string::npos) << e.what();
        }
        // The claimed size must not survive the failed read.
        EXPECT_EQ(r.getSize(), 0u);
    }
}

} // namespace
