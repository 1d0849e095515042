/*
 * Checks Core::Ref, a smart pointer whose count lives in the object it points to, so a Ref made
 * from a raw pointer joins the existing count. Tracked shows through its live count when objects
 * go, and Both shows that one object reached through several base classes still has one count and
 * is deleted once.
 */
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"

#include <gtest/gtest.h>

namespace {

// Counts live instances so tests can see exactly when an object is deleted.
struct Tracked : Core::Countable {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};
int Tracked::alive = 0;

struct Streamy : virtual Core::Streamable {
    void read(std::istream&) override {}
    void write(std::ostream&) override {}
};
struct Left : virtual Streamy {};
struct Right : virtual Streamy {};
// Virtual inheritance leaves Both with a single Streamable part, and so with a single count that
// Left and Right share.
struct Both : Left, Right {
    static int deleted;
    ~Both() override { ++deleted; }
};
int Both::deleted = 0;

class RefTest : public ::testing::Test {
protected:
    // The counter is static and outlives each test, so it is set back before the next one compares
    // it with exact numbers.
    void SetUp() override { Tracked::alive = 0; }
};

TEST_F(RefTest, NullReferencesTouchNothing)
{
    Core::Ref<Tracked> a;
    Core::Ref<Tracked> b(a);
    Core::Ref<Tracked> c;
    c = a;
    c = static_cast<Tracked*>(nullptr);
    EXPECT_TRUE(!a);
    EXPECT_TRUE(a == nullptr);
    EXPECT_FALSE(static_cast<bool>(c));
}

TEST_F(RefTest, LastReleaseDeletes)
{
    {
        Core::Ref<Tracked> a(new Tracked);
        EXPECT_EQ(a->getRefCount(), 1);
        Core::Ref<Tracked> b = a;
        EXPECT_EQ(a->getRefCount(), 2);
        b.reset();
        EXPECT_EQ(a->getRefCount(), 1);
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefTest, AssigningTheHeldPointerKeepsTheObject)
{
    Core::Ref<Tracked> a(new Tracked);
    Tracked* raw = a.get();
    a = raw; // the only holder: counted before released
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(a->getRefCount(), 1);

    Core::Ref<Tracked>& self = a;
    // The alias gives a real self-assignment without spelling out a = a, which compilers may warn
    // about.
    a = self;
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST_F(RefTest, AssignmentReleasesTheOldObject)
{
    Core::Ref<Tracked> a(new Tracked);
    Core::Ref<Tracked> b(new Tracked);
    a = b;
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(b->getRefCount(), 2);
    // A move hands over a's share without counting, so the total stays at 2: moved and b.
    Core::Ref<Tracked> moved = std::move(a);
    EXPECT_TRUE(!a);
    EXPECT_EQ(b->getRefCount(), 2);
}

TEST_F(RefTest, EqualityIsIdentity)
{
    Core::Ref<Tracked> a(new Tracked), b(new Tracked), c(a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_TRUE(a == a.get());
}

TEST_F(RefTest, OneCountThroughEveryStreamableBase)
{
    Both::deleted = 0;
    Both* both = new Both;
    {
        Core::Ref<Left> left(both);
        Core::Ref<Right> right(both);
        Core::Ref<Core::Streamable> base(left);
        EXPECT_EQ(both->getRefCount(), 3);
        left.reset();
        right.reset();
        EXPECT_EQ(Both::deleted, 0);
        // Streamable is a virtual base, from which static_cast cannot go down, so the cast has to
        // be resolved at run time.
        EXPECT_EQ(Core::refCast<Right>(base).get(), static_cast<Right*>(both));
    }
    EXPECT_EQ(Both::deleted, 1);
}

TEST_F(RefTest, ReleasingAnUncountedObjectDoesNotDelete)
{
    Tracked t;
    // The count goes from 0 to -1 and never arrives at 0 from above, so nothing is deleted;
    // deleting t, a local variable, would be undefined behaviour.
    EXPECT_EQ(t.releaseRef(), -1);
    EXPECT_EQ(Tracked::alive, 1);
}

} // namespace
