#include "Math/Envelope.h"

#include "Core/stream/Stream.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Math {

namespace {

constexpr int kBezierSteps = 256; // the most bisection steps a 2D Bezier span takes

using Key = Envelope::Key;
using KeyShape = Envelope::KeyShape;

// The share of a tangent x that falls on a span of dt out of total, in the two
// orders the curve model rounds in: TCB tangents as x * dt / total, Hermite and linear
// ones as x * (dt / total). Keys with equal times make total 0 (and dt with it); the
// share is then 0 instead of NaN.
inline float share(float x, float dt, float total)
{
    return total == 0.0f ? 0.0f : x * dt / total;
}
inline float scaled(float x, float dt, float total)
{
    return total == 0.0f ? 0.0f : x * (dt / total);
}

bool isHermiteLike(int32_t shape)
{
    return shape == KeyShape::Hermite || shape == KeyShape::Bezier || shape == KeyShape::AutoHermite;
}

// The tangent leaving key0 towards key1, by key0's shape.
float outgoing(const Key& key0, const Key& key1)
{
    const float d = key1.value - key0.value;
    const float dt = key1.time - key0.time;
    const Key* p = key0.prev;
    switch (key0.shape) {
    case KeyShape::TCB: {
        const float a = (1 - key0.tension) * (1 + key0.continuity) * (1 + key0.bias);
        const float b = (1 - key0.tension) * (1 - key0.continuity) * (1 - key0.bias);
        return p ? share((key0.value - p->value) * a + b * d, dt, key1.time - p->time) : b * d;
    }
    case KeyShape::Hermite:
    case KeyShape::Bezier:
    case KeyShape::AutoHermite:
        return p ? scaled(key0.param[1], dt, key1.time - p->time) : key0.param[1];
    case KeyShape::Linear:
        return p ? scaled(d + (key0.value - p->value), dt, key1.time - p->time) : d;
    case KeyShape::Bezier2D: {
        const float e = dt * key0.param[3];
        return std::fabs(key0.param[2]) > 0.00001f ? e / key0.param[2] : e * 100000.0f;
    }
    default: return 0.0f;
    }
}

// The tangent arriving at key1 from key0, by key1's shape.
float incoming(const Key& key0, const Key& key1)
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
    case KeyShape::AutoHermite:
        return q ? scaled(key1.param[0], dt, q->time - key0.time) : key1.param[0];
    case KeyShape::Linear:
        return q ? scaled(d + (q->value - key1.value), dt, q->time - key0.time) : d;
    case KeyShape::Bezier2D: {
        const float e = dt * key1.param[1];
        return std::fabs(key1.param[0]) > 0.00001f ? e / key1.param[0] : e * 100000.0f;
    }
    default: return 0.0f;
    }
}

float bezier(float x0, float x1, float x2, float x3, float u)
{
    const float c = 3 * (x1 - x0);
    const float b = 3 * (x2 - x1) - c;
    const float a = x3 - x0 - c - b;
    return x0 + (a * u * u * u + b * u * u + c * u);
}

// The curve parameter at which the time polynomial reaches t, by bisection; at most
// 256 midpoints are evaluated, then the midpoint of the interval left is taken.
float bezierTime(float x0, float x1, float x2, float x3, float t)
{
    float lo = 0.0f, hi = 1.0f;
    for (int step = 0; step < kBezierSteps; ++step) {
        const float m = lo + (hi - lo) * 0.5f;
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

float bezier2D(const Key& key0, const Key& key1, float t)
{
    const bool handle0 = key0.shape == KeyShape::Bezier2D;
    const float x1 = handle0 ? key0.time + key0.param[2] : key0.time + (key1.time - key0.time) / 3;
    const float x2 = key1.time + key1.param[0];
    const float u = bezierTime(key0.time, x1, x2, key1.time, t);
    const float y1 = handle0 ? key0.value + key0.param[3] : key0.value + key0.param[1] / 3;
    const float y2 = key1.value + key1.param[1];
    return bezier(key0.value, y1, y2, key1.value, u);
}

// Folds v into [lo, hi) by whole ranges; cycles counts the ranges removed (negative
// before lo). Kept as a float so extreme times cannot overflow an integer.
float fold(float v, float lo, float hi, float& cycles)
{
    const float r = hi - lo;
    if (r == 0.0f) {
        cycles = 0.0f;
        return lo;
    }
    const float w = lo + v - r * std::floor(v / r);
    cycles = -std::trunc((w - v) / r + (w > v ? 0.5f : -0.5f));
    return w;
}


// Collects the hull of ranges; empty until the first.
struct Hull {
    bool any = false;
    Core::Range range = Core::Range::of(0);
    void add(const Core::Range& r)
    {
        range = any ? range.hull(r) : r;
        any = true;
    }
};

// Every value of the Hermite cubic from v0 (tangent m0) to v1 (tangent m1) for u in
// [u0, u1]: its ends and the turning points between, padded for float's rounding.
Core::Range cubicRange(double v0, double v1, double m0, double m1, double u0, double u1)
{
    const double a = 2 * v0 - 2 * v1 + m0 + m1;
    const double b = -3 * v0 + 3 * v1 - 2 * m0 - m1;
    const double c = m0;
    const auto at = [&](double u) { return ((a * u + b) * u + c) * u + v0; };
    Core::Range r = Core::Range::between(at(u0), at(u1));
    const auto turn = [&](double u) {
        if (u > u0 && u < u1)
            r = r.hull(Core::Range::of(at(u)));
    };
    // p'(u) = 3a u^2 + 2b u + c
    if (a != 0) {
        const double disc = b * b - 3 * a * c;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            turn((-b + root) / (3 * a));
            turn((-b - root) / (3 * a));
        }
    } else if (b != 0) {
        turn(-c / (2 * b));
    }
    const double reach = std::max({1.0, std::fabs(u0), std::fabs(u1)});
    const double pad = (std::fabs(v0) + std::fabs(v1) + std::fabs(m0) + std::fabs(m1)) * reach * reach * reach * 0x1p-18;
    return r.bounded() && std::isfinite(pad) ? Core::Range{r.lo - pad, r.hi + pad} : Core::Range::unbounded();
}

// Every value of the span from key0 to key1 for a curve parameter in [u0, u1], by key1's
// shape, as evaluate computes it.
Core::Range spanRange(const Key& key0, const Key& key1, double u0, double u1)
{
    const double v0 = key0.value, v1 = key1.value;
    switch (key1.shape) {
    case KeyShape::Linear: return Core::Range::between(v0 + (v1 - v0) * u0, v0 + (v1 - v0) * u1).widened();
    case KeyShape::Stepped: return Core::Range::of(v0);
    case KeyShape::Bezier2D: {
        // The curve parameter stays in [0, 1] whatever the time: within its control values.
        const bool handle0 = key0.shape == KeyShape::Bezier2D;
        const double y1 = handle0 ? v0 + key0.param[3] : v0 + key0.param[1] / 3.0;
        const double y2 = v1 + key1.param[1];
        const double pad = (std::fabs(v0) + std::fabs(y1) + std::fabs(y2) + std::fabs(v1)) * 0x1p-18;
        const Core::Range r = Core::Range::between(std::min(v0, y1), std::max(v0, y1))
                                  .hull(Core::Range::between(std::min(y2, v1), std::max(y2, v1)));
        return std::isfinite(pad) ? Core::Range{r.lo - pad, r.hi + pad} : Core::Range::unbounded();
    }
    case KeyShape::TCB:
    case KeyShape::Hermite:
    case KeyShape::Bezier:
    case KeyShape::AutoHermite:
        return cubicRange(v0, v1, outgoing(key0, key1), incoming(key0, key1), u0, u1);
    default: return Core::Range::of(0);
    }
}

} // namespace

// --- keys

Envelope::KeyPtr Envelope::makeKey(int32_t shape, float value, float time, float tension, float continuity,
                                   float bias, float p0, float p1, float p2, float p3)
{
    KeyPtr key(new Key);
    key->shape = shape;
    key->value = value;
    key->time = time;
    key->tension = tension;
    key->continuity = continuity;
    key->bias = bias;
    key->param[0] = p0;
    key->param[1] = p1;
    key->param[2] = p2;
    key->param[3] = p3;
    return key;
}

Envelope::KeyPtr Envelope::makeTCBKey(float value, float time, float tension, float continuity, float bias)
{
    return makeKey(KeyShape::TCB, value, time, tension, continuity, bias, 0, 0, 0, 0);
}

Envelope::KeyPtr Envelope::makeHermiteKey(float value, float time)
{
    return makeKey(KeyShape::Hermite, value, time, 0, 0, 0, 0, 0, 0, 0);
}

Envelope::KeyPtr Envelope::makeBezierKey(float value, float time, float p0, float p1, float p2, float p3)
{
    return makeKey(KeyShape::Bezier, value, time, 0, 0, 0, p0, p1, p2, p3);
}

Envelope::KeyPtr Envelope::makeLinearKey(float value, float time)
{
    return makeKey(KeyShape::Linear, value, time, 0, 0, 0, 0, 0, 0, 0);
}

Envelope::KeyPtr Envelope::makeSteppedKey(float value, float time)
{
    return makeKey(KeyShape::Stepped, value, time, 0, 0, 0, 0, 0, 0, 0);
}

Envelope::KeyPtr Envelope::makeBezier2DKey(float value, float time, float p0, float p1, float p2, float p3)
{
    return makeKey(KeyShape::Bezier2D, value, time, 0, 0, 0, p0, p1, p2, p3);
}

Envelope::KeyPtr Envelope::makeAutoHermiteKey(float value, float time)
{
    return makeKey(KeyShape::AutoHermite, value, time, 0, 0, 0, 0, 0, 0, 0);
}

// --- list

Envelope::~Envelope()
{
    for (Key* key = first_; key;) {
        Key* next = key->next;
        delete key;
        key = next;
    }
}

bool Envelope::insertKey(KeyPtr owned)
{
    if (!owned)
        return false;
    // Scanning from the end keeps reading a sorted stream linear.
    size_t position = count_;
    while (position > 0 && index_[position - 1].key->time > owned->time)
        --position;
    // The index grows first: should that throw, the key is still owned and freed.
    index_.insert(index_.begin() + std::ptrdiff_t(position), IndexEntry{owned.get(), 0.0f});
    Key* key = owned.release();
    key->prev = position > 0 ? index_[position - 1].key : nullptr;
    key->next = key->prev ? key->prev->next : first_;
    (key->prev ? key->prev->next : first_) = key;
    (key->next ? key->next->prev : last_) = key;
    ++count_;
    reindexFrom(position);
    return true;
}

bool Envelope::removeKey(Key* key)
{
    if (!key || count_ <= 1)
        return false;
    const size_t position = indexOf(key);
    if (position == count_)
        return false;
    (key->prev ? key->prev->next : first_) = key->next;
    (key->next ? key->next->prev : last_) = key->prev;
    --count_;
    delete key;
    index_.erase(index_.begin() + std::ptrdiff_t(position));
    reindexFrom(position);
    return true;
}

bool Envelope::setKeyTime(Key* key, float time)
{
    const size_t position = indexOf(key); // count_ for null too
    if (position == count_)
        return false;
    key->time = time;
    reindexFrom(position);
    return true;
}

size_t Envelope::indexOf(const Key* key) const
{
    size_t position = 0;
    while (position < count_ && index_[position].key != key)
        ++position;
    return position;
}

void Envelope::reindexFrom(size_t position)
{
    if (position == 0 && count_ > 0) {
        index_[0].latestTime = -std::numeric_limits<float>::infinity();
        position = 1;
    }
    for (; position < count_; ++position) {
        const float before = index_[position - 1].latestTime;
        const float time = index_[position].key->time;
        index_[position].latestTime = std::isnan(before) || std::isnan(time) ? std::numeric_limits<float>::quiet_NaN()
                                                                             : std::max(before, time);
    }
}

Envelope::Key* Envelope::findKey(float time, float tolerance) const
{
    if (!first_ || time < first_->time)
        return nullptr;
    for (Key* key = first_; key; key = key->next)
        if (time - tolerance <= key->time && key->time <= time + tolerance)
            return key;
    return nullptr;
}

Envelope::Key* Envelope::keyAt(int n) const
{
    if (n <= 1)
        return first_;
    return uint32_t(n) <= count_ ? index_[size_t(n) - 1].key : nullptr;
}

Envelope::Key* Envelope::addKeyAt(float time)
{
    if (Key* existing = findKey(time, 1e-6f))
        return existing;
    KeyPtr owned = makeTCBKey(evaluate(time), time);
    Key* key = owned.get();
    insertKey(std::move(owned));
    if (key->next)
        key->shape = key->next->shape;
    else if (key->prev)
        key->shape = key->prev->shape;
    computeTangents(key);
    return key;
}

void Envelope::addValueAt(float time, float delta, bool create, float tolerance)
{
    Key* key = findKey(time, tolerance);
    if (!key && create)
        key = addKeyAt(time);
    if (key)
        key->value += delta;
}

void Envelope::removeKeyAt(float time, float tolerance)
{
    if (Key* key = findKey(time, tolerance))
        removeKey(key);
}

void Envelope::computeTangents(Key* key)
{
    if (!key)
        return;
    const Key* prev = key->prev;
    const Key* next = key->next;
    if (isHermiteLike(key->shape)) {
        if (prev && next) {
            key->param[0] = (next->value - prev->value) / 2;
            key->param[1] = next->next ? (next->next->value - key->value) / 2 : 0.0f;
        } else if (key->shape == KeyShape::AutoHermite) {
            key->param[0] = key->param[1] = 0.0f;
        }
    } else if (key->shape == KeyShape::Bezier2D) {
        key->param[0] = prev ? (prev->time - key->time) / 2 : 0.0f;
        key->param[1] = prev ? (prev->value - key->value) / 2 : 0.0f;
        key->param[2] = next ? (next->time - key->time) / 2 : 0.0f;
        key->param[3] = next ? (next->value - key->value) / 2 : 0.0f;
    }
}

void Envelope::shiftTime(float dt)
{
    for (Key* key = first_; key; key = key->next)
        key->time += dt;
    reindexFrom(0);
}

void Envelope::scaleTime(float origin, float factor)
{
    if (!first_)
        return;
    const float firstTime = first_->time;
    for (Key* key = first_; key; key = key->next)
        key->time = (key->time - origin) * factor + firstTime;
    reindexFrom(0);
}

void Envelope::shiftValues(float dv)
{
    for (Key* key = first_; key; key = key->next)
        key->value += dv;
}

void Envelope::scaleValues(float k)
{
    for (Key* key = first_; key; key = key->next)
        key->value *= k;
}

Core::Ref<Envelope> Envelope::clone() const
{
    Core::Ref<Envelope> copy(new Envelope);
    copy->setBehaviours(pre_, post_);
    copy->extra_ = extra_;
    for (const Key* key = first_; key; key = key->next) {
        KeyPtr duplicate(new Key(*key));
        duplicate->prev = duplicate->next = nullptr;
        copy->insertKey(std::move(duplicate));
    }
    return copy;
}

// --- evaluation

// Outside the keys: either gives the value outright (true) or folds the time back
// into the keys' range, possibly with a value offset for whole repeats (false).
bool Envelope::applyBehaviour(int32_t behaviour, bool before, float& time, float& offset, float& result) const
{
    const Key& first = *first_;
    const Key& last = *last_;
    float cycles = 0.0f;
    switch (behaviour) {
    case Behaviour::Reset: result = 0.0f; return true;
    case Behaviour::Constant: result = before ? first.value : last.value; return true;
    case Behaviour::Repeat: time = fold(time, first.time, last.time, cycles); return false;
    case Behaviour::Oscillate:
        time = fold(time, first.time, last.time, cycles);
        if (std::fmod(cycles, 2.0f) != 0.0f) // odd cycles run mirrored
            time = last.time - first.time - time;
        return false;
    case Behaviour::OffsetRepeat:
        time = fold(time, first.time, last.time, cycles);
        offset = cycles * (last.value - first.value);
        return false;
    case Behaviour::Linear:
        if (before) {
            const float span = first.next->time - first.time;
            result = span == 0.0f ? first.value
                                  : first.value + (time - first.time) * outgoing(first, *first.next) / span;
        } else {
            const float span = last.time - last.prev->time;
            result = span == 0.0f ? last.value
                                  : last.value + (time - last.time) * incoming(*last.prev, last) / span;
        }
        return true;
    default: return false; // unknown codes leave the time as it is
    }
}

// The key that starts the span holding time: the last key reached by stepping on from
// the first while the next key's time is less than time (any later key may be out of
// order or NaN). Needs at least one key.
const Envelope::Key& Envelope::spanStart(float time) const
{
    const auto stop = std::partition_point(index_.begin() + 1, index_.end(),
                                           [time](const IndexEntry& entry) { return entry.latestTime < time; });
    return *(stop - 1)->key;
}

double Envelope::evaluationCost() const
{
    // Calibrated in Release against a particle's pass through one operator (one update):
    // bench_params' envelope rows.
    constexpr double kSearchStepsPerUpdate = 4;
    constexpr double kBisectionStepsPerUpdate = 2;
    double updates = 1 + std::ceil(std::log2(double(count_) + 1)) / kSearchStepsPerUpdate;
    for (const Key* key = first_; key; key = key->next)
        if (key->shape == KeyShape::Bezier2D) {
            updates += kBezierSteps / kBisectionStepsPerUpdate;
            break;
        }
    return updates;
}

float Envelope::evaluate(float time) const
{
    if (!first_)
        return 0.0f;
    if (first_ == last_)
        return first_->value;

    float offset = 0.0f;
    float result = 0.0f;
    if (time < first_->time) {
        if (applyBehaviour(pre_, true, time, offset, result))
            return result;
    } else if (time > last_->time) {
        if (applyBehaviour(post_, false, time, offset, result))
            return result;
    }

    const Key* key0 = &spanStart(time);
    const Key* key1 = key0->next;
    if (time == key0->time || !key1) // no span after the last key: hold its value
        return key0->value + offset;
    if (time == key1->time)
        return key1->value + offset;
    // Keys of equal time make an empty span, reached only by a time folded or left
    // before the first key; it is then taken at its start rather than divided by 0.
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
        const float u2 = u * u;
        const float u3 = u * u2;
        const float h2 = 3 * u2 - u3 - u3;
        const float h1 = 1 - h2;
        const float h4 = u3 - u2;
        const float h3 = h4 - u2 + u;
        return h1 * key0->value + h2 * key1->value + h3 * outgoing(*key0, *key1) +
               h4 * incoming(*key0, *key1) + offset;
    }
    default: return offset;
    }
}

// --- ranges

Core::Range Envelope::range(float from, float to) const
{
    if (!(from <= to))
        return Core::Range::unbounded();
    if (!first_)
        return Core::Range::of(0);
    if (first_ == last_)
        return Core::Range::of(first_->value);
    for (const Key* key = first_; key->next; key = key->next)
        if (!(key->time <= key->next->time)) // out of order, or NaN
            return Core::Range::unbounded();

    Hull hull;
    if (from < first_->time)
        hull.add(behaviourRange(pre_, true, from, std::min(to, first_->time)));
    if (to > last_->time)
        hull.add(behaviourRange(post_, false, std::max(from, last_->time), to));
    if (from <= last_->time && to >= first_->time)
        hull.add(valuesAt(std::max(from, first_->time), std::min(to, last_->time)));
    return hull.range;
}

Core::Range Envelope::behaviourRange(int32_t behaviour, bool before, float a, float b) const
{
    const Key& first = *first_;
    const Key& last = *last_;
    const double r = double(last.time) - first.time;
    // A time folded into the keys lands within float steps of them; far from the keys the
    // fold's rounding grows, so it is trusted only up to 2^12 ranges away.
    const auto folded = [&](double lo, double hi) {
        const double slop = r * 0x1p-11;
        return valuesAt(lo - slop, hi + slop);
    };
    const bool foldable = r == 0 || std::max({std::fabs(double(a)), std::fabs(double(b)), std::fabs(double(first.time))}) / r <= 0x1p12;
    switch (behaviour) {
    case Behaviour::Reset: return Core::Range::of(0);
    case Behaviour::Constant: return Core::Range::of(before ? first.value : last.value);
    case Behaviour::Repeat: return foldable ? folded(first.time, last.time) : Core::Range::unbounded();
    case Behaviour::Oscillate:
        // Odd cycles read the time last - first - t, which lies outside the keys unless the
        // first key is at 0.
        return foldable ? folded(first.time, last.time).hull(folded(-double(first.time), r - first.time))
                        : Core::Range::unbounded();
    case Behaviour::OffsetRepeat: {
        if (!foldable)
            return Core::Range::unbounded();
        float cyclesA = 0.0f, cyclesB = 0.0f;
        fold(a, first.time, last.time, cyclesA);
        fold(b, first.time, last.time, cyclesB);
        const double step = double(last.value) - first.value;
        const Core::Range offsets =
            Core::Range::between(std::min(cyclesA, cyclesB) - 1.0, std::max(cyclesA, cyclesB) + 1.0) * Core::Range::of(step);
        return (folded(first.time, last.time) + offsets).widened();
    }
    case Behaviour::Linear: {
        const Key& inner = before ? *first.next : *last.prev;
        const Key& end = before ? first : last;
        const double span = before ? double(inner.time) - first.time : double(last.time) - inner.time;
        if (span == 0)
            return Core::Range::of(end.value);
        const double slope = (before ? outgoing(first, inner) : incoming(inner, last)) / span;
        return Core::Range::between(end.value + (a - end.time) * slope, end.value + (b - end.time) * slope).widened();
    }
    default: return valuesAt(a, b); // the time is left as it is
    }
}

Core::Range Envelope::valuesAt(double a, double b) const
{
    Hull hull;
    const Key& first = *first_;
    if (a < first.time) { // the first span's curve, continued backwards
        const double span = double(first.next->time) - first.time;
        const double u0 = span == 0 ? 0 : (a - first.time) / span;
        const double u1 = span == 0 ? 0 : (std::min(b, double(first.time)) - first.time) / span;
        hull.add(spanRange(first, *first.next, u0, u1));
    }
    for (const Key* key = first_; key; key = key->next) {
        if (a <= key->time && key->time <= b)
            hull.add(Core::Range::of(key->value));
        const Key* next = key->next;
        if (!next || !(key->time < b && next->time > a) || next->time == key->time)
            continue;
        const double span = double(next->time) - key->time;
        hull.add(spanRange(*key, *next, std::max(0.0, (a - key->time) / span), std::min(1.0, (b - key->time) / span)));
    }
    if (b > last_->time)
        hull.add(Core::Range::of(last_->value));
    return hull.range;
}

// --- stream

void Envelope::read(std::istream& in)
{
    pre_ = Core::readI32(in);
    post_ = Core::readI32(in);
    extra_ = Core::readI32(in);
    const int32_t count = Core::readI32(in); // signed: a count of 2^31 or more reads no keys
    if (!in)
        throw std::runtime_error("envelope: stream ends inside the header");
    if (count <= 0)
        return;
    constexpr size_t keyBytes = 40;
    Core::checkCount(in, uint32_t(count), keyBytes, "envelope keys");

    // The keys go in as insertKey would put them one by one, but a run of keys between
    // NaN times (which stop insertKey's scan) is sorted first, so a stream in reverse
    // time order costs n log n rather than n squared.
    std::vector<KeyPtr> run;
    const auto insertRun = [&] {
        std::stable_sort(run.begin(), run.end(), [](const KeyPtr& a, const KeyPtr& b) { return a->time < b->time; });
        for (KeyPtr& key : run)
            insertKey(std::move(key));
        run.clear();
    };
    for (int32_t i = 0; i < count; ++i) {
        KeyPtr key(new Key);
        key->value = Core::readFloat(in);
        key->time = Core::readFloat(in);
        key->shape = Core::readI32(in);
        key->tension = Core::readFloat(in);
        key->continuity = Core::readFloat(in);
        key->bias = Core::readFloat(in);
        for (float& p : key->param)
            p = Core::readFloat(in);
        if (!in)
            throw std::runtime_error("envelope: stream ends inside key " + std::to_string(i + 1) + " of " +
                                     std::to_string(count));
        if (std::isnan(key->time)) {
            insertRun();
            insertKey(std::move(key));
        } else {
            run.push_back(std::move(key));
        }
    }
    insertRun();
}

void Envelope::write(std::ostream& out)
{
    Core::writeI32(out, pre_);
    Core::writeI32(out, post_);
    Core::writeI32(out, extra_);
    Core::writeU32(out, count_);
    for (const Key* key = first_; key; key = key->next) {
        Core::writeFloat(out, key->value);
        Core::writeFloat(out, key->time);
        Core::writeI32(out, key->shape);
        Core::writeFloat(out, key->tension);
        Core::writeFloat(out, key->continuity);
        Core::writeFloat(out, key->bias);
        for (float p : key->param)
            Core::writeFloat(out, p);
    }
}

} // namespace Math
