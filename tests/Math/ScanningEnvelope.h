// The envelope evaluation written as a scan from the first key, step by step, with
// its own copy of the interpolation. Tests use it as the reference that
// Math::Envelope::evaluate must match bit for bit, whatever the keys' order; with it,
// random envelopes to compare the two on, and the times worth comparing them at.
#pragma once

#include "Core/Ref.h"
#include "Math/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace MathTest {

namespace scanning {

using Key = Math::Envelope::Key;
using KeyShape = Math::Envelope::KeyShape;
using Behaviour = Math::Envelope::Behaviour;

// share multiplies before dividing and scaled divides first. The two can round differently, so
// swapping them could break a bit-for-bit match. A zero total gives 0 instead of a division by
// zero.
inline float share(float x, float dt, float total) { return total == 0.0f ? 0.0f : x * dt / total; }
inline float scaled(float x, float dt, float total) { return total == 0.0f ? 0.0f : x * (dt / total); }

// The tangent leaving key0, chosen by key0's own shape and measured as value change over the whole
// span. With a previous key it is scaled by this span's share of the time from that key to key1;
// the first key has none and uses its one-sided form.
inline float outgoing(const Key& key0, const Key& key1)
{
    const float d = key1.value - key0.value;
    const float dt = key1.time - key0.time;
    const Key* p = key0.prev;
    switch (key0.shape) {
    // With zero tension, continuity and bias both a and b are 1. For keys (0 s, 0), (1 s, 2), (3
    // s, 2) the tangent leaving the middle key is (2 * 1 + 1 * 0) * 2 / 3 = 4/3.
    case KeyShape::TCB: {
        const float a = (1 - key0.tension) * (1 + key0.continuity) * (1 + key0.bias);
        const float b = (1 - key0.tension) * (1 - key0.continuity) * (1 - key0.bias);
        return p ? share((key0.value - p->value) * a + b * d, dt, key1.time - p->time) : b * d;
    }
    case KeyShape::Hermite:
    case KeyShape::Bezier:
    case KeyShape::AutoHermite: return p ? scaled(key0.param[1], dt, key1.time - p->time) : key0.param[1];
    case KeyShape::Linear: return p ? scaled(d + (key0.value - p->value), dt, key1.time - p->time) : d;
    // The slope of the handle, param[3] over param[2], times the span. A handle time within
    // 0.00001 of zero is not divided by; the factor 100000 stands in. With dt 1 and param[3]
    // 0.001, a handle time of 0.5 gives 0.002 and one of 0 gives 100.
    case KeyShape::Bezier2D: {
        const float e = dt * key0.param[3];
        return std::fabs(key0.param[2]) > 0.00001f ? e / key0.param[2] : e * 100000.0f;
    }
    default: return 0.0f;
    }
}

// The mirror of outgoing: the tangent arriving at key1, chosen by key1's shape, scaled with the
// next key instead of the previous one. It reads param[0], or param[0] and param[1] for a 2-D
// Bezier, and the signs of continuity trade places.
inline float incoming(const Key& key0, const Key& key1)
{
    const float d = key1.value - key0.value;
    const float dt = key1.time - key0.time;
    const Key* q = key1.next;
    switch (key1.shape) {
    case KeyShape::TCB: {
        const float a = (1 - key1.tension) * (1 - key1.continuity) * (1 + key1.bias);
        const float b = (1 - key1.tension) * (1 + key1.continuity) * (1 - key1.bias);
        return q ? share((q->value - key1.value) * b + a * d, dt, q->time - key0.time) : a * d;
    }
    case KeyShape::Hermite:
    case KeyShape::Bezier:
    case KeyShape::AutoHermite: return q ? scaled(key1.param[0], dt, q->time - key0.time) : key1.param[0];
    case KeyShape::Linear: return q ? scaled(d + (q->value - key1.value), dt, q->time - key0.time) : d;
    case KeyShape::Bezier2D: {
        const float e = dt * key1.param[1];
        return std::fabs(key1.param[0]) > 0.00001f ? e / key1.param[0] : e * 100000.0f;
    }
    default: return 0.0f;
    }
}

// Turns the four control values into polynomial coefficients. Evenly spaced ones such as 0, 1/3,
// 2/3, 1 give c = 1 and b = a = 0, up to rounding, so the result is u itself.
inline float bezier(float x0, float x1, float x2, float x3, float u)
{
    const float c = 3 * (x1 - x0);
    const float b = 3 * (x2 - x1) - c;
    const float a = x3 - x0 - c - b;
    return x0 + (a * u * u * u + b * u * u + c * u);
}

// Finds by bisection the curve parameter whose time is within 0.0001 of t, assuming that time
// grows with u.
inline float bezierTime(float x0, float x1, float x2, float x3, float t)
{
    float lo = 0.0f, hi = 1.0f;
    // The step limit ends the search where floats are too coarse to come that close, as with very
    // large times.
    for (int step = 0; step < 256; ++step) {
        const float m = lo + (hi - lo) * 0.5f;
        // If t or x is NaN, the test below is met at once and the midpoint is returned, 0.5 on the
        // first step.
        const float x = bezier(x0, x1, x2, x3, m);
        if (!(std::fabs(t - x) > 0.0001f))
            return m;
        if (t < x)
            hi = m;
        else
            lo = m;
    }
    return lo + (hi - lo) * 0.5f;
}

// Solves the time curve for u, then evaluates the value curve at it. Handles are offsets from
// their key. key1 is a 2-D Bezier key, but key0 may have another shape; its handle then lies a
// third of the span along, with param[1] / 3 as its rise.
inline float bezier2D(const Key& key0, const Key& key1, float t)
{
    const bool handle0 = key0.shape == KeyShape::Bezier2D;
    const float x1 = handle0 ? key0.time + key0.param[2] : key0.time + (key1.time - key0.time) / 3;
    const float x2 = key1.time + key1.param[0];
    const float u = bezierTime(key0.time, x1, x2, key1.time, t);
    const float y1 = handle0 ? key0.value + key0.param[3] : key0.value + key0.param[1] / 3;
    const float y2 = key1.value + key1.param[1];
    return bezier(key0.value, y1, y2, key1.value, u);
}

// Folds v to lo plus v modulo the range length and counts the ranges crossed, negative before the
// range. With lo 0 and hi 2, v = 3 gives 1 in cycle 1 and v = -1 gives 1 in cycle -1. The modulo
// is taken from time zero, not from lo: with lo 1 and hi 3, 3.5 gives 2.5.
inline float range(float v, float lo, float hi, float& cycles)
{
    const float r = hi - lo;
    if (r == 0.0f) {
        cycles = 0.0f;
        return lo;
    }
    const float w = lo + v - r * std::floor(v / r);
    // Adds half a cycle away from zero before truncating, so rounding errors in the quotient do
    // not drop a cycle.
    cycles = -std::trunc((w - v) / r + (w > v ? 0.5f : -0.5f));
    return w;
}

// True with the value outright; false with the time folded back (and an offset).
inline bool applyBehaviour(const Key& first, const Key& last, int32_t behaviour, bool before, float& time,
                           float& offset, float& result)
{
    float cycles = 0.0f;
    switch (behaviour) {
    case Behaviour::Reset: result = 0.0f; return true;
    case Behaviour::Constant: result = before ? first.value : last.value; return true;
    case Behaviour::Repeat: time = range(time, first.time, last.time, cycles); return false;
    case Behaviour::Oscillate:
        // Odd cycles run backwards; fmod gives -1 for negative odd ones, so those are mirrored
        // too. With a first key at 1 s and a last at 3 s, 3.5 folds to 2.5 and mirrors to 3 - 1 -
        // 2.5 = -0.5, before the first key.
        time = range(time, first.time, last.time, cycles);
        if (std::fmod(cycles, 2.0f) != 0.0f)
            time = last.time - first.time - time;
        return false;
    case Behaviour::OffsetRepeat:
        time = range(time, first.time, last.time, cycles);
        // Each cycle climbs by the curve's total rise: for 0 to 10 over 2 s, time 5 lies in cycle
        // 2 and gets an offset of 20.
        offset = cycles * (last.value - first.value);
        return false;
    case Behaviour::Linear:
        // Extends the end tangent as a straight line. It reads first.next or last.prev, so the
        // envelope needs at least two keys; scanningEvaluate returns earlier for fewer.
        if (before) {
            const float span = first.next->time - first.time;
            result = span == 0.0f ? first.value
                                  : first.value + (time - first.time) * outgoing(first, *first.next) / span;
        } else {
            const float span = last.time - last.prev->time;
            result = span == 0.0f ? last.value : last.value + (time - last.time) * incoming(*last.prev, last) / span;
        }
        return true;
    // An unknown code leaves the time as it is. After the keys the scan then ends on the last
    // value; before them it works in the first span with a negative u.
    default: return false;
    }
}

} // namespace scanning

// Behaviours outside the keys come first and either give the value or fold the time back. The scan
// then finds the span, and key1's shape decides how to interpolate in it.
inline float scanningEvaluate(const Math::Envelope& envelope, float time)
{
    using namespace scanning;
    const Key* first = envelope.firstKey();
    const Key* last = envelope.lastKey();
    if (!first)
        return 0.0f;
    if (first == last)
        return first->value;

    float offset = 0.0f;
    float result = 0.0f;
    // A NaN time fails both comparisons, so no behaviour applies and the scan below stays in the
    // first span.
    if (time < first->time) {
        if (applyBehaviour(*first, *last, envelope.getPre(), true, time, offset, result))
            return result;
    } else if (time > last->time) {
        if (applyBehaviour(*first, *last, envelope.getPost(), false, time, offset, result))
            return result;
    }

    // Stops at the first key whose successor is not earlier than time. A successor with a NaN time
    // also stops it, so out-of-order keys still give one definite span.
    const Key* key0 = first;
    while (key0->next && key0->next->time < time)
        key0 = key0->next;
    const Key* key1 = key0->next;
    // An exact hit returns the key's stored value before any shape is looked at, which is why a
    // stepped span jumps at key1's own time.
    if (time == key0->time || !key1)
        return key0->value + offset;
    if (time == key1->time)
        return key1->value + offset;
    const float span = key1->time - key0->time;
    const float u = span == 0.0f ? 0.0f : (time - key0->time) / span;
    switch (key1->shape) {
    case KeyShape::Linear: return offset + (key0->value + (key1->value - key0->value) * u);
    case KeyShape::Stepped: return offset + key0->value;
    case KeyShape::Bezier2D: return bezier2D(*key0, *key1, time) + offset;
    case KeyShape::TCB:
    case KeyShape::Hermite:
    case KeyShape::Bezier:
    case KeyShape::AutoHermite: {
        // The cubic Hermite weights; at u = 0.5 they are h1 = h2 = 0.5, h3 = 0.125 and h4 =
        // -0.125. The order of the operations affects the rounding, so rearranging them can change
        // the bits that the tests compare.
        const float u2 = u * u;
        const float u3 = u * u2;
        const float h2 = 3 * u2 - u3 - u3;
        const float h1 = 1 - h2;
        const float h4 = u3 - u2;
        const float h3 = h4 - u2 + u;
        return h1 * key0->value + h2 * key1->value + h3 * outgoing(*key0, *key1) + h4 * incoming(*key0, *key1) +
               offset;
    }
    default: return offset;
    }
}

// How a random envelope's key times are drawn.
enum class KeyTimes {
    Spread,   // distinct, almost surely
    Coarse,   // whole seconds in [-3, 3]: many equal times
    WithNaN,  // spread, about one in six NaN (which insertion leaves out of order)
    Retimed,  // spread, then a third of the keys moved in place, some to NaN: out of order
    Reversed, // spread, then the time scaled by -1: in reverse order
};

constexpr int32_t kAnyShape = -1;        // every shape code, 0-6, and one unknown
constexpr int32_t kUnknownShape = 9;

// count keys of the given shape (or any), with random values, TCB and shape
// parameters; some handles are tiny enough to take the 2-D Bezier's multiplying branch.
inline Core::Ref<Math::Envelope> randomEnvelope(std::mt19937& rng, int32_t shape, int count, KeyTimes times)
{
    // The distributions share one generator, so adding or removing a draw changes the envelopes
    // that a given seed produces.
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> anyShape(0, 7);
    std::uniform_int_distribution<int> coarse(-3, 3);
    std::uniform_int_distribution<int> sixth(0, 5);
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    for (int i = 0; i < count; ++i) {
        int32_t keyShape = shape;
        if (shape == kAnyShape) {
            keyShape = anyShape(rng);
            keyShape = keyShape == 7 ? kUnknownShape : keyShape;
        }
        float time = 5 * uniform(rng);
        if (times == KeyTimes::Coarse)
            time = float(coarse(rng));
        else if (times == KeyTimes::WithNaN && sixth(rng) == 0)
            time = std::numeric_limits<float>::quiet_NaN();
        // Scales the first and third shape parameters, the handle times of a 2-D Bezier, to at
        // most 1e-6, below the 0.00001 threshold.
        const float tiny = sixth(rng) == 0 ? 1e-6f : 1.0f;
        envelope->insertKey(Math::Envelope::makeKey(keyShape, 10 * uniform(rng), time, uniform(rng), uniform(rng),
                                                    uniform(rng), tiny * uniform(rng), 2 * uniform(rng),
                                                    tiny * uniform(rng), 2 * uniform(rng)));
    }
    if (times == KeyTimes::Retimed) {
        // keyAt counts from 1. With fewer than three keys count / 3 is 0 and no key moves.
        for (int i = 0; i < count / 3; ++i) {
            const int n = std::uniform_int_distribution<int>(1, count)(rng);
            const float time = sixth(rng) == 0 ? std::numeric_limits<float>::quiet_NaN() : 5 * uniform(rng);
            envelope->setKeyTime(envelope->keyAt(n), time);
        }
    } else if (times == KeyTimes::Reversed) {
        envelope->scaleTime(0, -1);
    }
    return envelope;
}

// Every key's time and the float just after it, random times around and between the
// keys, and the extremes: far away, infinite, signed zeros and NaN.
inline std::vector<float> probeTimes(std::mt19937& rng, const Math::Envelope& envelope, int randomCount = 40)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> times = {-inf, -1e30f, -0.0f, 0.0f, 1e30f, inf, std::numeric_limits<float>::quiet_NaN()};
    // The key's own time takes the exact-hit path, while the next float after it falls just inside
    // the following span.
    for (const Math::Envelope::Key* key = envelope.firstKey(); key; key = key->next) {
        times.push_back(key->time);
        times.push_back(std::nextafter(key->time, inf));
    }
    std::uniform_real_distribution<float> around(-20.0f, 20.0f);
    for (int i = 0; i < randomCount; ++i)
        times.push_back(around(rng));
    return times;
}

// Copies the bytes, since reading a float through an integer pointer would break the aliasing
// rules.
inline uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// evaluate and the scan agree bit for bit at every time; reports the first difference.
inline ::testing::AssertionResult evaluatesAsScanning(const Math::Envelope& envelope, const std::vector<float>& times)
{
    for (float t : times) {
        const float got = envelope.evaluate(t);
        const float scanned = scanningEvaluate(envelope, t);
        // Comparing bits tells 0.0 from -0.0 and lets equal NaNs match, neither of which == would
        // do.
        if (bitsOf(got) != bitsOf(scanned))
            return ::testing::AssertionFailure() << "at t = " << t << " (pre " << envelope.getPre() << ", post "
                                                 << envelope.getPost() << ", " << envelope.getCount()
                                                 << " keys): " << got << ", the scan gives " << scanned;
    }
    return ::testing::AssertionSuccess();
}

} // namespace MathTest
