// Envelope: a keyframe curve of one float over time. Keys are kept sorted by time in
// a linked list; each key's shape says how the span ending at it is interpolated, and
// the pre/post behaviours say what happens before the first and after the last key.
// Evaluation allocates nothing and finds its span in time logarithmic in the key count.
// Vector forms: Math/VectorEnvelope.h.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"
#include "Core/variables/Range.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Math {

class Envelope : public Core::Streamable {
public:
    struct KeyShape { // interpolation of the span that ends at a key
        enum : int32_t { TCB = 0, Hermite = 1, Bezier = 2, Linear = 3, Stepped = 4, Bezier2D = 5, AutoHermite = 6 };
    };
    struct Behaviour { // before the first / after the last key
        enum : int32_t { Reset = 0, Constant = 1, Repeat = 2, Oscillate = 3, OffsetRepeat = 4, Linear = 5 };
    };

    struct Key {
        float value = 0.0f;
        float time = 0.0f;             // seconds; once inserted, changed only through the envelope
        int32_t shape = KeyShape::Stepped;
        float tension = 0.0f, continuity = 0.0f, bias = 0.0f; // TCB keys
        // Hermite/Bezier/AutoHermite: [0] incoming, [1] outgoing tangent.
        // Bezier2D: [0],[1] incoming handle (time, value offsets), [2],[3] outgoing.
        float param[4] = {};
        Key* prev = nullptr; // list links, owned by the envelope; never streamed
        Key* next = nullptr;
    };
    using KeyPtr = std::unique_ptr<Key>;

    static KeyPtr makeKey(int32_t shape, float value, float time, float tension, float continuity, float bias,
                          float p0, float p1, float p2, float p3);
    static KeyPtr makeTCBKey(float value, float time, float tension = 0, float continuity = 0, float bias = 0);
    static KeyPtr makeHermiteKey(float value, float time);
    static KeyPtr makeBezierKey(float value, float time, float p0, float p1, float p2, float p3);
    static KeyPtr makeLinearKey(float value, float time);
    static KeyPtr makeSteppedKey(float value, float time);
    static KeyPtr makeBezier2DKey(float value, float time, float p0, float p1, float p2, float p3);
    static KeyPtr makeAutoHermiteKey(float value, float time);

    Envelope() = default;
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;
    ~Envelope() override;

    float evaluate(float time) const; // keeps no state between calls
    // Every value evaluate can give at the times [from, to]: the keys and spans those times
    // reach, directly or through the behaviours, with what a span's curve passes between
    // its keys. Unbounded for keys out of order or at NaN times, for a repeat folding times
    // too far from the keys to fold exactly, and for NaN or reversed times. No keys: 0.
    Core::Range range(float from, float to) const;
    // What one evaluate costs in element updates: a binary search over the keys, and a
    // bisection of up to 256 steps when a span is a 2D Bezier curve. Walks the keys.
    double evaluationCost() const;

    // Inserts after every key of equal or smaller time. False (and nothing kept) for null.
    bool insertKey(KeyPtr key);
    // False for null, for a key of another envelope and for the only remaining key.
    bool removeKey(Key* key);
    // Sets a key's time where it stands in the list (no re-sorting, as writing the field
    // would). False for null and for a key of another envelope.
    bool setKeyTime(Key* key, float time);
    // First key within tolerance of time; null when time is before the first key.
    Key* findKey(float time, float tolerance) const;
    Key* keyAt(int n) const; // counting from 1; n <= 1 gives the first key; null past the end
    Key* firstKey() const { return first_; }
    Key* lastKey() const { return last_; }
    float firstTime() const { return first_ ? first_->time : 0.0f; }
    float lastTime() const { return last_ ? last_->time : 0.0f; }
    uint32_t getCount() const { return count_; }

    // The key at time (within 1e-6), or a new one on the curve that takes its
    // neighbour's shape and automatic tangents.
    Key* addKeyAt(float time);
    void addValueAt(float time, float delta, bool create, float tolerance);
    void removeKeyAt(float time, float tolerance);
    static void computeTangents(Key* key);

    void shiftTime(float dt);
    void scaleTime(float origin, float factor); // time -> (time - origin) * factor + first key's time
    void shiftValues(float dv);
    void scaleValues(float k);

    void setBehaviours(int32_t pre, int32_t post)
    {
        pre_ = pre;
        post_ = post;
    }
    void setPre(int32_t pre) { pre_ = pre; }
    void setPost(int32_t post) { post_ = post; }
    int32_t getPre() const { return pre_; }
    int32_t getPost() const { return post_; }
    void setExtra(int32_t extra) { extra_ = extra; }
    int32_t getExtra() const { return extra_; }

    Core::Ref<Envelope> clone() const;

    // pre, post, extra, key count, then 40 bytes per key; read keys join those present.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    // One entry per key, in list order. latestTime is the greatest time among the keys
    // from the second up to this one, NaN once one of them is NaN (the first entry's is
    // -infinity). "Every key from the second to this one is before t" is then
    // "latestTime < t": true up to some entry and false after it whatever the keys'
    // order, so a binary search stops where a scan from the first key would.
    struct IndexEntry {
        Key* key;
        float latestTime;
    };

    bool applyBehaviour(int32_t behaviour, bool before, float& time, float& offset, float& result) const;
    // range() of the times [a, b] before the first key (before) or after the last, by the behaviour.
    Core::Range behaviourRange(int32_t behaviour, bool before, float a, float b) const;
    // range() of the times [a, b] taken as they are, as a behaviour that leaves the time
    // does: before the first key the first span's curve continues, after the last its value holds.
    Core::Range valuesAt(double a, double b) const;
    const Key& spanStart(float time) const;
    size_t indexOf(const Key* key) const; // count_ when the key is not this envelope's
    void reindexFrom(size_t position);    // after keys at or after position changed

    std::vector<IndexEntry> index_; // kept by every edit that adds, removes or moves a key
    int32_t extra_ = 0;
    uint32_t count_ = 0;
    Key* first_ = nullptr;
    Key* last_ = nullptr;
    int32_t pre_ = Behaviour::Constant;
    int32_t post_ = Behaviour::Constant;
};

using EnvelopeCreator = Core::CreatorOf<Envelope>;

} // namespace Math
