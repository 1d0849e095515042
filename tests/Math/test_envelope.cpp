/*
 * Checks Math::Envelope against values worked out for small curves, against the reference scan on
 * random envelopes, and through its key edits and its stream format. Curve cases, search cases and
 * bad streams are tables that feed parameterized tests; the curve cases build a fresh envelope per
 * row through envelopeOf, which inserts the keys and then sets the behaviours. The search tests
 * draw their envelopes from fixed seeds and compare results bit by bit at probe times taken from
 * the keys. The stream tests either round-trip real objects or lay out the fields by hand in
 * envelopeBytes, so that the key count and order can be wrong on purpose.
 */
#include "Core/stream/ClassRegistry.h"
#include "Core/ParamsFixture.h"
#include "Core/stream/Stream.h"
#include "Math/Envelope.h"
#include "Math/ScanningEnvelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Math::Envelope;
using Shape = Envelope::KeyShape;
using Behaviour = Envelope::Behaviour;

// Takes the keys by value because inserting hands each one over to the envelope. insertKey sorts
// by time, so the order of the list matters for keys with equal times.
Core::Ref<Envelope> envelopeOf(std::vector<Envelope::KeyPtr> keys, int32_t pre = Behaviour::Constant,
                               int32_t post = Behaviour::Constant)
{
    Core::Ref<Envelope> envelope(new Envelope);
    for (auto& key : keys)
        envelope->insertKey(std::move(key));
    envelope->setBehaviours(pre, post);
    return envelope;
}

// An initializer list would have to copy the pointers, so they are moved in one by one, left to
// right.
template <class... Keys>
std::vector<Envelope::KeyPtr> keys(Keys... k)
{
    std::vector<Envelope::KeyPtr> list;
    (list.push_back(std::move(k)), ...);
    return list;
}

// The curves of the cases.
std::vector<Envelope::KeyPtr> linear0To2() { return keys(Envelope::makeLinearKey(0, 0), Envelope::makeLinearKey(10, 2)); }
// The make functions take the value first, then the time. A first key at 1 s instead of 0 makes
// the shift in the time folding visible.
std::vector<Envelope::KeyPtr> linear1To3() { return keys(Envelope::makeLinearKey(0, 1), Envelope::makeLinearKey(10, 3)); }
std::vector<Envelope::KeyPtr> tcbHill()
{
    return keys(Envelope::makeTCBKey(0, 0), Envelope::makeTCBKey(1, 1), Envelope::makeTCBKey(0, 2));
}
std::vector<Envelope::KeyPtr> tcbStep() // a rise, then a plateau
{
    return keys(Envelope::makeTCBKey(0, 0), Envelope::makeTCBKey(2, 1), Envelope::makeTCBKey(2, 3));
}
std::vector<Envelope::KeyPtr> tcbBiased() // first key bias 0.5: outgoing tangent 0.5
{
    return keys(Envelope::makeTCBKey(0, 0, 0, 0, 0.5f), Envelope::makeTCBKey(1, 1));
}
std::vector<Envelope::KeyPtr> tcbTense() // tension 1 on both: no tangents at all
{
    // Tension 1 makes the factor 1 - tension zero on both sides, leaving the plain ease between
    // the values: 0.5 at half time.
    return keys(Envelope::makeTCBKey(0, 0, 1), Envelope::makeTCBKey(1, 1, 1));
}
std::vector<Envelope::KeyPtr> hermitePair() // outgoing tangent 2, incoming 0
{
    auto first = Envelope::makeHermiteKey(0, 0);
    first->param[1] = 2;
    return keys(std::move(first), Envelope::makeHermiteKey(1, 1));
}
std::vector<Envelope::KeyPtr> hermiteTriple() // the middle tangent is scaled by its span's share
{
    // The keys lie at 0, 1 and 3 s, so the middle key's outgoing tangent of 2 is scaled by 2/3 to
    // 4/3.
    auto middle = Envelope::makeHermiteKey(1, 1);
    middle->param[1] = 2;
    return keys(Envelope::makeHermiteKey(0, 0), std::move(middle), Envelope::makeHermiteKey(0, 3));
}
std::vector<Envelope::KeyPtr> bezierPair()
{
    // The 2 is param[1], the outgoing tangent, so this curve has the same values as hermitePair.
    return keys(Envelope::makeBezierKey(0, 0, 0, 2, 0, 0), Envelope::makeBezierKey(1, 1, 0, 0, 0, 0));
}
std::vector<Envelope::KeyPtr> bezier2DPair() // linear time handles: the curve parameter is the time
{
    // The control times 0, 1/3, 2/3, 1 make the parameter equal the time. The control values 0, 1,
    // 1, 1 give 3u - 3u^2 + u^3.
    return keys(Envelope::makeBezier2DKey(0, 0, 0, 0, 1.0f / 3, 1),
                Envelope::makeBezier2DKey(1, 1, -1.0f / 3, 0, 0, 0));
}
std::vector<Envelope::KeyPtr> bezier2DFlatHandle() // |outgoing handle time| <= 1e-5: x 100000
{
    // The second key is a Hermite key, so the span is interpolated as Hermite and the 2-D handle
    // counts just through its outgoing tangent: 0.001 * 100000 = 100.
    return keys(Envelope::makeBezier2DKey(0, 0, 0, 0, 0, 0.001f), Envelope::makeHermiteKey(1, 1));
}
std::vector<Envelope::KeyPtr> bezier2DHandle()
{
    // The same curve with a usable handle time, so the tangent is 0.001 / 0.5 = 0.002.
    return keys(Envelope::makeBezier2DKey(0, 0, 0, 0, 0.5f, 0.001f), Envelope::makeHermiteKey(1, 1));
}
std::vector<Envelope::KeyPtr> stepped() { return keys(Envelope::makeLinearKey(0, 0), Envelope::makeSteppedKey(5, 1)); }
std::vector<Envelope::KeyPtr> unknownShape()
{
    return keys(Envelope::makeLinearKey(3, 0), Envelope::makeKey(9, 7, 1, 0, 0, 0, 0, 0, 0, 0));
}
std::vector<Envelope::KeyPtr> emptyFirstSpan() // two keys at 0 s, the second of an unknown shape
{
    // For a time before the keys the span from value 3 to value 7 is chosen. Its length is zero,
    // but the unknown shape still decides, so the result is the offset 0 and not 3.
    return keys(Envelope::makeLinearKey(3, 0), Envelope::makeKey(9, 7, 0, 0, 0, 0, 0, 0, 0, 0),
                Envelope::makeLinearKey(1, 2));
}
std::vector<Envelope::KeyPtr> single() { return keys(Envelope::makeLinearKey(4, 1)); }
std::vector<Envelope::KeyPtr> none() { return {}; }

// One evaluation to check. curve is a function rather than a list because an envelope takes over
// its keys, so each run needs new ones. PrintTo shows the name in GoogleTest's output instead of
// the raw bytes.
struct Case {
    const char* name;
    std::vector<Envelope::KeyPtr> (*curve)();
    int32_t pre, post;
    float time;
    float expected;
    float tolerance = 1e-5f;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

constexpr int32_t C = Behaviour::Constant;

// Expected values follow from linear interpolation or the Hermite weights, which are 0.5, 0.5,
// 0.125 and -0.125 halfway through a span. Offset repeat at 5 s on the 2 s curve, for example,
// folds to 1 s in cycle 2: 5 + 2 * 10 = 25. The far repeat at 1e30 needs a tolerance of 1e25,
// because neighbouring floats are already more than 1e23 apart there.
const Case cases[] = {
    // linear keys (0 s, 0), (2 s, 10)
    {"LinearBetweenKeys", linear0To2, C, C, 1, 5},
    {"LinearAtLastKey", linear0To2, C, C, 2, 10},
    {"PreConstant", linear0To2, C, C, -1, 0},
    {"PreReset", linear0To2, Behaviour::Reset, C, -1, 0},
    {"PreLinear", linear0To2, Behaviour::Linear, C, -1, -5},
    {"PreRepeat", linear0To2, Behaviour::Repeat, C, -1, 5},
    {"PreOscillate", linear0To2, Behaviour::Oscillate, C, -1, 5},
    {"PreOffsetRepeat", linear0To2, Behaviour::OffsetRepeat, C, -1, -5},
    {"PostConstant", linear0To2, C, C, 5, 10},
    {"PostReset", linear0To2, C, Behaviour::Reset, 5, 0},
    {"PostLinear", linear0To2, C, Behaviour::Linear, 3, 15},
    {"PostRepeat", linear0To2, C, Behaviour::Repeat, 3, 5},
    {"PostOscillate", linear0To2, C, Behaviour::Oscillate, 3, 5},
    {"PostOscillateSecondCycle", linear0To2, C, Behaviour::Oscillate, 5, 5},
    {"PostOffsetRepeat", linear0To2, C, Behaviour::OffsetRepeat, 3, 15},
    {"PostOffsetRepeatThirdCycle", linear0To2, C, Behaviour::OffsetRepeat, 5, 25},
    {"UnknownPostHoldsLastValue", linear0To2, C, 9, 3, 10},
    {"FarRepeatStaysFinite", linear0To2, C, Behaviour::OffsetRepeat, 1e30f, 5e30f, 1e25f},
    // keys (1 s, 0), (3 s, 10): the fold is lo + v mod r, shifted by the first key's time
    {"RepeatFoldsFromTimeZero", linear1To3, C, Behaviour::Repeat, 3.5f, 7.5f},
    {"OscillateMirrorsBeforeFirstKey", linear1To3, C, Behaviour::Oscillate, 3.5f, -7.5f},
    {"OscillateEvenCycle", linear1To3, C, Behaviour::Oscillate, 4, 0},
    // TCB: (0 s, 0), (1 s, 1), (2 s, 0): outgoing 1 at the first key, incoming 0 at the middle
    {"TcbRising", tcbHill, C, C, 0.5f, 0.625f},
    {"TcbFalling", tcbHill, C, C, 1.5f, 0.625f},
    {"TcbAtKey", tcbHill, C, C, 1, 1},
    // (1 s, 2) -> (3 s, 2) with previous key (0 s, 0): outgoing 2 * 2/3, incoming 0
    {"TcbTangentSharedOverSpans", tcbStep, C, C, 2, 2 + 0.125f * 4.0f / 3},
    // outgoing b*d = 0.5, incoming a*d = 1 at u = 0.25
    {"TcbBias", tcbBiased, C, C, 0.25f, 0.15625f + 0.140625f * 0.5f - 0.046875f},
    {"TcbFullTension", tcbTense, C, C, 0.5f, 0.5f},
    // Hermite tangents from the keys' params
    {"HermitePair", hermitePair, C, C, 0.5f, 0.75f},
    {"HermiteScaledByPrevious", hermiteTriple, C, C, 2, 0.5f + 0.125f * 2 * 2.0f / 3},
    {"BezierLikeHermite", bezierPair, C, C, 0.5f, 0.75f},
    // 2-D Bezier: u^3 - 3u^2 + 3u with u = t
    {"Bezier2DMiddle", bezier2DPair, C, C, 0.5f, 0.875f},
    {"Bezier2DQuarter", bezier2DPair, C, C, 0.25f, 0.578125f, 1e-3f},
    {"Bezier2DFlatHandleMultiplies", bezier2DFlatHandle, C, C, 0.5f, 0.5f + 0.125f * 100},
    {"Bezier2DHandleDivides", bezier2DHandle, C, C, 0.5f, 0.5f + 0.125f * 0.002f},
    // stepped, unknown shape, degenerate curves
    {"SteppedHoldsPrevious", stepped, C, C, 0.999f, 0},
    {"SteppedJumpsAtKey", stepped, C, C, 1, 5},
    {"UnknownShapeGivesOffsetOnly", unknownShape, C, C, 0.5f, 0},
    // an unknown pre code leaves the time before the keys, in the empty span of the first two
    {"EmptySpanStillFollowsItsShape", emptyFirstSpan, 9, C, -1, 0},
    {"SingleKeyBefore", single, Behaviour::Reset, Behaviour::Reset, -10, 4},
    {"SingleKeyAfter", single, Behaviour::Linear, Behaviour::Reset, 10, 4},
    {"NoKeys", none, C, C, 1, 0},
};

class EnvelopeShape : public ::testing::TestWithParam<Case> {};

TEST_P(EnvelopeShape, Evaluates)
{
    const Case& c = GetParam();
    // The curve function is called here, so no keys are shared between cases. A NaN result fails
    // the check below, since NaN is never within a tolerance.
    const auto envelope = envelopeOf(c.curve(), c.pre, c.post);
    EXPECT_NEAR(envelope->evaluate(c.time), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Envelope, EnvelopeShape, ::testing::ValuesIn(cases), caseName<Case>);

// ---- span search: evaluate finds the span a scan from the first key finds

using MathTest::KeyTimes;

// One family of random envelopes. A fixed shape tests that shape's tangents on both sides of a
// span; kAnyShape also mixes shapes between neighbouring keys.
struct SearchCase {
    const char* name;
    int32_t shape; // or MathTest::kAnyShape
    int maxKeys;   // each seed draws 1 to maxKeys keys
    KeyTimes times;
    int seeds = 20;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

// FewKeys trades size for seeds, so envelopes of one or two keys come up often. ManyKeys runs two
// seeds because the cost grows fast: with 3000 keys there are 7 + 6000 + 40 = 6047 probe times,
// each scanned from the first key under 49 behaviour pairs.
const SearchCase searchCases[] = {
    {"TCB", Shape::TCB, 40, KeyTimes::Spread},
    {"Hermite", Shape::Hermite, 40, KeyTimes::Spread},
    {"Bezier", Shape::Bezier, 40, KeyTimes::Spread},
    {"Linear", Shape::Linear, 40, KeyTimes::Spread},
    {"Stepped", Shape::Stepped, 40, KeyTimes::Spread},
    {"Bezier2D", Shape::Bezier2D, 40, KeyTimes::Spread},
    {"AutoHermite", Shape::AutoHermite, 40, KeyTimes::Spread},
    {"UnknownShape", MathTest::kUnknownShape, 40, KeyTimes::Spread},
    {"MixedShapes", MathTest::kAnyShape, 40, KeyTimes::Spread},
    {"FewKeys", MathTest::kAnyShape, 4, KeyTimes::Spread, 100},
    {"EqualTimes", MathTest::kAnyShape, 40, KeyTimes::Coarse},
    {"NaNTimes", MathTest::kAnyShape, 40, KeyTimes::WithNaN},
    {"MovedOutOfOrder", MathTest::kAnyShape, 40, KeyTimes::Retimed},
    {"ReversedByScaling", MathTest::kAnyShape, 40, KeyTimes::Reversed},
    {"ManyKeys", MathTest::kAnyShape, 3000, KeyTimes::Spread, 2},
};

// Every behaviour code before and after the keys, and one unknown.
const int32_t behaviourCodes[] = {Behaviour::Reset,        Behaviour::Constant, Behaviour::Repeat, Behaviour::Oscillate,
                                  Behaviour::OffsetRepeat, Behaviour::Linear,   9};

class EnvelopeSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(EnvelopeSearch, MatchesTheScanFromTheFirstKey)
{
    const SearchCase& c = GetParam();
    for (int seed = 1; seed <= c.seeds; ++seed) {
        // A new generator per seed makes each round independent of the others, so a failing seed
        // can be replayed alone.
        std::mt19937 rng{uint32_t(seed)};
        const int count = std::uniform_int_distribution<int>(1, c.maxKeys)(rng);
        const auto envelope = MathTest::randomEnvelope(rng, c.shape, count, c.times);
        // The times are drawn once for all behaviour pairs, since setting behaviours does not move
        // the keys.
        const std::vector<float> times = MathTest::probeTimes(rng, *envelope);
        for (int32_t pre : behaviourCodes)
            for (int32_t post : behaviourCodes) {
                envelope->setBehaviours(pre, post);
                // ASSERT ends the test at the first mismatch, because the remaining pairs would
                // often repeat the same failure.
                ASSERT_TRUE(MathTest::evaluatesAsScanning(*envelope, times)) << "seed " << seed;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Envelope, EnvelopeSearch, ::testing::ValuesIn(searchCases), caseName<SearchCase>);

// Each edit that adds, removes or moves keys leaves evaluate finding the scan's span;
// the edits build on one another.
TEST(EnvelopeSearch, EditsKeepItTrue)
{
    std::mt19937 rng(7);
    const auto envelope = MathTest::randomEnvelope(rng, MathTest::kAnyShape, 30, KeyTimes::Spread);
    // Two different folding behaviours, so probe times on either side of the keys are folded back
    // into the spans and depend on the search as well.
    envelope->setBehaviours(Behaviour::Oscillate, Behaviour::OffsetRepeat);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Looks the key up again on each call, since the count changes between edits. Positions start
    // at 1.
    const auto middle = [&] { return envelope->keyAt(int(envelope->getCount() / 2)); };
    // Remembers a key by address, because its position no longer matches its time once it has
    // moved. The edit that sets it must run before the one that removes it.
    Envelope::Key* moved = nullptr;
    // Pairs an edit with the name reported on failure. The lambdas capture the envelope and moved
    // by reference, so each sees what the earlier edits left.
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    // The order matters. The key added at 1.25 is the one removed next. The last edit reaches the
    // NaN key by position 3 again, which holds because the key inserted at -50 lands after the NaN
    // rather than before it.
    const Edit edits[] = {
        {"InsertInside", [&] { envelope->insertKey(Envelope::makeTCBKey(3, 0.1f)); }},
        {"InsertBeforeFirst", [&] { envelope->insertKey(Envelope::makeLinearKey(1, -9)); }},
        {"InsertAfterLast", [&] { envelope->insertKey(Envelope::makeHermiteKey(2, 9)); }},
        {"InsertAtAKeysTime", [&] { envelope->insertKey(Envelope::makeSteppedKey(4, middle()->time)); }},
        {"RemoveFirst", [&] { envelope->removeKey(envelope->firstKey()); }},
        {"RemoveLast", [&] { envelope->removeKey(envelope->lastKey()); }},
        {"RemoveInside", [&] { envelope->removeKey(middle()); }},
        {"AddKeyAt", [&] { envelope->addKeyAt(1.25f); }},
        {"RemoveKeyAt", [&] { envelope->removeKeyAt(1.25f, 1e-6f); }},
        {"MoveAKeyPastOthers", [&] { envelope->setKeyTime(moved = middle(), 4.5f); }},
        {"MoveTheFirstKeyLast", [&] { envelope->setKeyTime(envelope->firstKey(), 100); }},
        {"RemoveTheKeyMovedPastOthers", [&] { envelope->removeKey(moved); }},
        {"MoveAKeyToNaN", [&] { envelope->setKeyTime(envelope->keyAt(3), nan); }},
        {"InsertAfterTheNaN", [&] { envelope->insertKey(Envelope::makeLinearKey(5, -50)); }},
        {"ShiftTime", [&] { envelope->shiftTime(2.5f); }},
        {"ScaleTimeBackwards", [&] { envelope->scaleTime(1, -0.5f); }},
        {"MoveTheNaNBack", [&] { envelope->setKeyTime(envelope->keyAt(3), 0); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        // Drawn again after each edit, because the probes must include the new key times.
        const std::vector<float> times = MathTest::probeTimes(rng, *envelope);
        EXPECT_TRUE(MathTest::evaluatesAsScanning(*envelope, times));
        // The clone is checked too, so a copy taken in the middle of the edits must find the same
        // spans as the scan does on it.
        EXPECT_TRUE(MathTest::evaluatesAsScanning(*envelope->clone(), times));
    }
    EXPECT_EQ(envelope->getCount(), 30u + 6 - 5); // six keys added, five removed

    // A key of another envelope must be refused; the last check shows that the refused call left
    // its time unchanged.
    const auto other = envelopeOf(linear0To2());
    EXPECT_FALSE(envelope->setKeyTime(other->firstKey(), 1)); // not one of its keys
    EXPECT_FALSE(envelope->setKeyTime(nullptr, 1));
    EXPECT_EQ(other->firstTime(), 0);
}

// ---- key list

std::vector<float> valuesOf(const Envelope& envelope)
{
    // Follows the next links from the first key, so the result shows the order of the list rather
    // than that of the times.
    std::vector<float> values;
    for (const Envelope::Key* key = envelope.firstKey(); key; key = key->next)
        values.push_back(key->value);
    return values;
}

// The values double as labels: 21 and 22 share the time 1 s and must stay in the order they were
// inserted.
TEST(EnvelopeKeys, InsertionSortsAndKeepsEqualTimesInOrder)
{
    const auto envelope = envelopeOf(keys(Envelope::makeLinearKey(3, 2), Envelope::makeLinearKey(1, 0),
                                          Envelope::makeLinearKey(21, 1), Envelope::makeLinearKey(22, 1)));
    EXPECT_EQ(valuesOf(*envelope), (std::vector<float>{1, 21, 22, 3}));
    EXPECT_EQ(envelope->getCount(), 4u);
    // valuesOf walks forwards only, so this checks a backward link.
    EXPECT_EQ(envelope->lastKey()->prev->value, 22);
    EXPECT_FALSE(envelope->insertKey(nullptr));
}

TEST(EnvelopeKeys, RemovingKeepsTheListConsistent)
{
    const auto envelope = envelopeOf(linear0To2());
    // Afterwards a time past the remaining key gives 0, where the removed key would have given 10.
    EXPECT_TRUE(envelope->removeKey(envelope->lastKey()));
    EXPECT_EQ(envelope->evaluate(5), 0); // the first key is now the last
    EXPECT_FALSE(envelope->removeKey(envelope->firstKey())); // the only key stays
    EXPECT_EQ(envelope->getCount(), 1u);

    const auto other = envelopeOf(linear0To2());
    EXPECT_FALSE(envelope->removeKey(other->firstKey())); // not one of its keys
    EXPECT_FALSE(other->removeKey(nullptr));
    EXPECT_EQ(other->getCount(), 2u);
}

TEST(EnvelopeKeys, FindAndIndex)
{
    const auto envelope = envelopeOf(linear1To3());
    EXPECT_EQ(envelope->findKey(0.95f, 0.1f), nullptr); // before the first key, though within tolerance
    // 2.95 lies within 0.1 of the key at 3 s, while 2 is too far from either key.
    EXPECT_EQ(envelope->findKey(2.95f, 0.1f), envelope->lastKey());
    EXPECT_EQ(envelope->findKey(2, 0.1f), nullptr);
    // Position 0 also gives the first key, though counting starts at 1, and a position past the
    // end gives null.
    EXPECT_EQ(envelope->keyAt(0), envelope->firstKey());
    EXPECT_EQ(envelope->keyAt(2), envelope->lastKey());
    EXPECT_EQ(envelope->keyAt(3), nullptr);
}

TEST(EnvelopeKeys, AddKeyAtKeepsTheCurveAndTakesTheNextShape)
{
    const auto envelope = envelopeOf(linear0To2());
    // The curve rises 10 in 2 s, so the new key at 0.5 s takes the value 2.5 and the line stays as
    // it was.
    Envelope::Key* key = envelope->addKeyAt(0.5f);
    EXPECT_EQ(key->value, 2.5f);
    EXPECT_EQ(key->shape, Shape::Linear);
    EXPECT_EQ(envelope->getCount(), 3u);
    EXPECT_EQ(envelope->addKeyAt(0.5f), key); // an existing key is reused
    // Adds 1 to the value of the key found within the tolerance, 2.5 + 1 = 3.5. The false argument
    // means that no key is created when none is found.
    envelope->addValueAt(0.5f, 1, false, 0.01f);
    EXPECT_EQ(key->value, 3.5f);
    envelope->addValueAt(1.5f, 1, false, 0.01f); // no key there and none created
    EXPECT_EQ(envelope->getCount(), 3u);
    envelope->removeKeyAt(0.5f, 0.01f);
    EXPECT_EQ(envelope->getCount(), 2u);
}

TEST(EnvelopeKeys, AutomaticTangents)
{
    const auto envelope = envelopeOf(keys(Envelope::makeHermiteKey(0, 0), Envelope::makeHermiteKey(4, 1),
                                          Envelope::makeHermiteKey(2, 2), Envelope::makeHermiteKey(10, 3)));
    // The key with value 4, between values 0 and 2. Its incoming tangent is half the change
    // between its neighbours; its outgoing one is half the change from its own value to that of
    // the key after next.
    Envelope::Key* second = envelope->keyAt(2);
    Envelope::computeTangents(second);
    EXPECT_EQ(second->param[0], 1); // (2 - 0) / 2
    EXPECT_EQ(second->param[1], 3); // (10 - 4) / 2

    // Released so that the test can keep the raw pointer; wrapping it again below hands ownership
    // to the envelope, which keeps the key alive for the later checks.
    Envelope::Key* end = Envelope::makeAutoHermiteKey(1, 4).release();
    // Values other than zero, so that the checks below can tell flattening from leaving the
    // tangents alone.
    end->param[0] = end->param[1] = 7;
    envelope->insertKey(Envelope::KeyPtr(end));
    Envelope::computeTangents(end); // no next key: an automatic key flattens
    EXPECT_EQ(end->param[0], 0);
    EXPECT_EQ(end->param[1], 0);

    // A last key with a 2-D handle: its incoming handle reaches halfway back to the key at 4 s in
    // both time and value, and its outgoing handle time is 0.
    Envelope::Key* handle = Envelope::makeBezier2DKey(0, 5, 0, 0, 0, 0).release();
    envelope->insertKey(Envelope::KeyPtr(handle));
    Envelope::computeTangents(handle);
    EXPECT_EQ(handle->param[0], -0.5f); // (4 - 5) / 2
    EXPECT_EQ(handle->param[1], 0.5f);  // (1 - 0) / 2
    EXPECT_EQ(handle->param[2], 0);
}

TEST(EnvelopeKeys, TimeAndValueEdits)
{
    const auto envelope = envelopeOf(linear1To3());
    // The times 1 and 3 become 1 * 2 + 1 = 3 and 3 * 2 + 1 = 7. The shift by -3 below then puts
    // them at 0 and 4.
    envelope->scaleTime(0, 2); // (time - origin) * factor + the first key's time
    EXPECT_EQ(envelope->firstTime(), 3);
    EXPECT_EQ(envelope->lastTime(), 7);
    envelope->shiftTime(-3);
    // Scaling comes before the shift: 0 and 10 become 0 and 20, then 1 and 21. The other order
    // would give 2 and 22.
    envelope->scaleValues(2);
    envelope->shiftValues(1);
    EXPECT_EQ(envelope->evaluate(0), 1);
    EXPECT_EQ(envelope->evaluate(4), 21);
}

TEST(EnvelopeKeys, CloneIsDeep)
{
    const auto envelope = envelopeOf(hermiteTriple(), Behaviour::Repeat, Behaviour::Oscillate);
    envelope->setExtra(7);
    const auto copy = envelope->clone();
    // Changed after cloning, so the copy keeps its 0 only if it owns separate keys.
    envelope->firstKey()->value = 100;
    EXPECT_EQ(copy->getCount(), 3u);
    EXPECT_EQ(copy->getPre(), Behaviour::Repeat);
    EXPECT_EQ(copy->getPost(), Behaviour::Oscillate);
    EXPECT_EQ(copy->getExtra(), 7);
    EXPECT_EQ(copy->firstKey()->value, 0);
    // The tangent at the middle key is scaled by its previous key, so this value also depends on
    // the copy's own links.
    EXPECT_NEAR(copy->evaluate(2), 0.5f + 0.125f * 2 * 2.0f / 3, 1e-5f);
}

// ---- stream

using EnvelopeStream = ParamsTest;

// The full stream form, class name included, so two envelopes can be compared by their bytes.
std::string bytesOf(const Core::Ref<Envelope>& envelope)
{
    std::stringstream s;
    Core::writeObject(s, envelope);
    return s.str();
}

TEST_F(EnvelopeStream, RoundTripKeepsEverything)
{
    const auto envelope = envelopeOf(bezier2DPair(), Behaviour::Oscillate, Behaviour::OffsetRepeat);
    envelope->setExtra(-3);
    // Tension plays no part in evaluating a 2-D Bezier key, so the byte comparison is what would
    // reveal its loss.
    envelope->firstKey()->tension = 0.25f;
    std::istringstream in(bytesOf(envelope));
    const auto back = Core::readObject<Envelope>(in);
    EXPECT_EQ(bytesOf(back), bytesOf(envelope));
    EXPECT_EQ(back->getCount(), 2u);
    EXPECT_EQ(back->getPre(), Behaviour::Oscillate);
    // The first and last times lie outside the keys and go through the behaviours; the two in
    // between test the curve itself.
    for (float t : {-0.5f, 0.25f, 0.5f, 1.75f})
        EXPECT_EQ(back->evaluate(t), envelope->evaluate(t));
}

TEST_F(EnvelopeStream, EveryTruncationFails)
{
    const std::string bytes = bytesOf(envelopeOf(tcbHill()));
    // Covers each cut from an empty stream to one missing its last byte, so wherever the data ends
    // the reader must throw.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(Core::readObject<Envelope>(in), std::runtime_error) << keep << " of " << bytes.size();
    }
}

TEST_F(EnvelopeStream, RegistryCreatesAnEmptyConstantEnvelope)
{
    const auto envelope = Core::refCast<Envelope>(Core::ClassRegistry::instance().create("Envelope"));
    // ASSERT, because the checks below dereference the pointer.
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->getCount(), 0u);
    EXPECT_EQ(envelope->getPre(), Behaviour::Constant);
    EXPECT_EQ(envelope->getPost(), Behaviour::Constant);
}

// The fields of an envelope with `count` in its header and the given keys (value, time).
std::string envelopeBytes(uint32_t count, const std::vector<std::pair<float, float>>& keyList)
{
    std::ostringstream s;
    // The fields must be written in the order in which Envelope reads them, starting with the
    // class name that readObject expects.
    Core::writeString(s, "Envelope");
    Core::writeI32(s, 1);
    Core::writeI32(s, 1);
    Core::writeI32(s, 0);
    // Written as given and not taken from keyList, so a test can claim more keys than follow.
    Core::writeU32(s, count);
    for (auto [value, time] : keyList) {
        Core::writeFloat(s, value);
        Core::writeFloat(s, time);
        Core::writeI32(s, Shape::Linear);
        // These seven floats bring a key to 40 bytes with its value, time and shape, so two keys
        // make the 80 bytes quoted in badStreams.
        for (int i = 0; i < 7; ++i)
            Core::writeFloat(s, 0);
    }
    return s.str();
}

TEST_F(EnvelopeStream, UnsortedKeysAreSortedOnReading)
{
    std::istringstream in(envelopeBytes(3, {{30, 3}, {10, 1}, {20, 2}}));
    const auto envelope = Core::readObject<Envelope>(in);
    EXPECT_EQ(valuesOf(*envelope), (std::vector<float>{10, 20, 30}));
}

// Reading puts the keys where inserting them one by one would, whatever their order:
// equal times keep their stream order, a NaN time ends the keys sorted so far, and the
// keys join those already present.
TEST_F(EnvelopeStream, ReadingOrdersKeysAsInsertingThemDoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, float>> keyList = {
        {1, 3}, {2, 1}, {3, 1}, {4, -2}, {5, 3}, {6, nan}, {7, 0.5f}, {8, -1}, {9, 0.5f}, {10, nan}, {11, 9}, {12, 2}};
    // Builds new keys on each call, since two envelopes start from the same pair and each takes
    // over its own.
    const auto present = [] { return keys(Envelope::makeLinearKey(-1, 2), Envelope::makeLinearKey(-2, 0.5f)); };

    const auto inserted = envelopeOf(present());
    for (auto [value, time] : keyList)
        inserted->insertKey(Envelope::makeLinearKey(value, time));

    const auto read = envelopeOf(present());
    std::istringstream in(envelopeBytes(uint32_t(keyList.size()), keyList));
    // Envelope::read starts after the class name, which has to be consumed first when it is called
    // directly.
    Core::readString(in); // the class name
    read->read(in);
    EXPECT_EQ(valuesOf(*read), valuesOf(*inserted));
    // The NaN key 6 closes the sorted part before it. Keys 7, 8 and 9 then sort among themselves
    // behind it as 8, 7, 9, although their times are earlier than some before it. The NaN key 10
    // closes that part in turn, and 12 goes before 11.
    EXPECT_EQ(valuesOf(*read), (std::vector<float>{4, -2, 2, 3, -1, 1, 5, 6, 8, 7, 9, 10, 12, 11}));
    EXPECT_EQ(read->getCount(), 14u);
    EXPECT_EQ(read->lastKey()->value, 11);
    std::mt19937 rng(3);
    EXPECT_TRUE(MathTest::evaluatesAsScanning(*read, MathTest::probeTimes(rng, *read)));
}

TEST_F(EnvelopeStream, NegativeCountReadsNoKeys)
{
    // The top bit makes this count negative when it is read as a signed 32-bit number. Reading
    // must then give an empty envelope, not an error.
    std::istringstream in(envelopeBytes(0x80000000u, {}));
    EXPECT_EQ(Core::readObject<Envelope>(in)->getCount(), 0u);
}

// A stream that must fail and the text its error must contain. count is the number claimed in the
// header; the data itself holds two keys.
struct BadStream {
    const char* name;
    uint32_t count;
    size_t cut;    // bytes removed from the end
    bool seekable; // a stream that can tell its length, or one that cannot (gzip)
    const char* error;
    friend void PrintTo(const BadStream& c, std::ostream* os) { *os << c.name; }
};

// A seekable stream is refused up front by comparing the count with the bytes left: 3 keys need
// 120 bytes but 80 remain, and 2 need 80 when a cut leaves 76. An unseekable one fails while
// reading, so its error names the key where the data ended.
const BadStream badStreams[] = {
    {"HugeCount", 0x7fffffffu, 0, true,
     "envelope keys: count 2147483647 exceeds the 80 bytes left (the data is too short to hold that many)"},
    {"CountAboveKeys", 3, 0, true, "envelope keys: count 3 exceeds"},
    {"TruncatedKey", 2, 4, true, "envelope keys: count 2 exceeds"},
    {"HugeCountUnseekable", 0x7fffffffu, 0, false, "envelope: stream ends inside key 3 of 2147483647"},
    {"TruncatedKeyUnseekable", 2, 4, false, "envelope: stream ends inside key 2 of 2"},
};

// ParamsTest already supplies the GoogleTest fixture base, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second one.
class EnvelopeBadStream : public ParamsTest, public ::testing::WithParamInterface<BadStream> {};

TEST_P(EnvelopeBadStream, FailsCleanly)
{
    const BadStream& c = GetParam();
    std::string bytes = envelopeBytes(c.count, {{1, 0}, {2, 1}});
    bytes.resize(bytes.size() - c.cut);
    UnseekableBuffer unseekable(bytes);
    std::istringstream seekable(bytes);
    // The cast gives both branches of the conditional a common pointer type. The stream only
    // borrows its buffer, so both buffers are declared before it and outlive it.
    std::istream in(c.seekable ? static_cast<std::streambuf*>(seekable.rdbuf()) : &unseekable);
    // A plain try block instead of EXPECT_THROW, since the message has to be checked as well.
    // Another type of exception is not caught here and fails the test.
    try {
        Core::readObject<Envelope>(in);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Searches for the text anywhere in the message, as some rows give just the start of it.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Envelope, EnvelopeBadStream, ::testing::ValuesIn(badStreams), caseName<BadStream>);

} // namespace
