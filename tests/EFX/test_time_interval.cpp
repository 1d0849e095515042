/*
 * Pins down a closed time interval of two floats: which instants it contains, how shifting moves
 * both ends, how whole intervals compare and how one is streamed. The containment rows run through
 * one parameterised test, each named after its row. Reversed and NaN ends can be stored, so the
 * tests also fix what comes of them.
 */
#include "EFX/track/TimeInterval.h"

#include "Core/stream/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using EFX::TimeInterval;

struct ContainsCase {
    const char* name;
    TimeInterval interval;
    float time;
    bool inside;
    friend void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every ordered comparison with NaN is false, so the NaN rows hold only if contains requires both
// bounds to be met; asking merely that neither is broken would let NaN in.
const ContainsCase kContains[] = {
    {"Start", {2, 5}, 2, true},
    {"End", {2, 5}, 5, true},
    {"Middle", {2, 5}, 3.5f, true},
    {"OneStepBeforeStart", {2, 5}, std::nextafter(2.0f, 0.0f), false},
    {"OneStepAfterEnd", {2, 5}, std::nextafter(5.0f, 10.0f), false},
    {"Point", {4, 4}, 4, true},
    {"StartAfterEnd", {5, 2}, 3, false},
    {"StartAfterEndAtStart", {5, 2}, 5, false},
    {"NaNTime", {-1e30f, 1e30f}, kNaN, false},
    {"NaNEnd", {0, kNaN}, 1, false},
    {"Default", {}, 0, true},
};

class TimeIntervalContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(TimeIntervalContains, BothEndsInside)
{
    EXPECT_EQ(GetParam().interval.contains(GetParam().time), GetParam().inside);
}

std::string containsName(const ::testing::TestParamInfo<ContainsCase>& c)
{
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeIntervalContains, ::testing::ValuesIn(kContains), containsName);

TEST(TimeInterval, ShiftsAndMeasures)
{
    TimeInterval a(2, 5);
    EXPECT_EQ(a.getLength(), 3.0f);
    EXPECT_EQ(a + 1.5f, TimeInterval(3.5f, 6.5f));
    EXPECT_EQ(a - 2, TimeInterval(0, 3));
    EXPECT_EQ(a, TimeInterval(2, 5)); // the operators copy
    a += 10;
    a -= 1;
    EXPECT_EQ(a, TimeInterval(11, 14));
    a.setStart(1);
    a.setEnd(-1);
    EXPECT_EQ(a.getLength(), -2.0f); // nothing enforces start <= end
}

TEST(TimeInterval, OrdersWholeIntervals)
{
    // "Before" compares one end with the other's start: 2 < 3 puts early before late, while
    // touching starts at 2 and so satisfies only <=.
    const TimeInterval early(0, 2), touching(2, 4), late(3, 6);
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(early < touching); // they share the instant 2
    EXPECT_TRUE(early <= touching);
    EXPECT_TRUE(late > early);
    EXPECT_FALSE(touching > early);
    EXPECT_TRUE(touching >= early);
    EXPECT_FALSE(late < touching); // overlapping intervals are neither before nor after
    EXPECT_FALSE(late > touching);
}

TEST(TimeInterval, StreamsTwoRawFloats)
{
    std::stringstream bytes;
    TimeInterval(1.25f, -3.5f).write(bytes);
    EXPECT_EQ(bytes.str().size(), 8u);
    EXPECT_EQ(Core::readFloat(bytes), 1.25f);
    EXPECT_EQ(Core::readFloat(bytes), -3.5f);

    // str() still returns all eight bytes after the two reads above, so the new stream starts
    // again at the first float.
    TimeInterval read;
    std::istringstream in(bytes.str());
    read.read(in);
    EXPECT_EQ(read, TimeInterval(1.25f, -3.5f));
}

} // namespace
