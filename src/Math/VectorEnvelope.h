// Vector2Envelope, Vector3Envelope, Vector4Envelope: one Envelope per component
// (x, y[, z[, w]]). Components are shared references, never null. Stream form: the
// component envelopes in order, each framed.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"
#include "Math/Envelope.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <array>

namespace Math {

// Bundles N scalar envelopes into one vector-valued curve: evaluate samples each at the same time
// and stores the results by index in a V. Key and time edits are forwarded to every component, so
// all of them change together. setComponent replaces null with an empty envelope, which is why the
// other methods dereference without a check. Construction and setComponent share the caller's
// envelopes, while clone copies them. Derived is the concrete subclass, so that clone can create
// and return that type; it needs a default constructor.
template <class Derived, class V, int N>
class VectorEnvelope : public Core::Streamable {
public:
    using Components = std::array<Core::Ref<Envelope>, N>;

    VectorEnvelope()
    {
        for (auto& component : components_)
            component = new Envelope;
    }
    explicit VectorEnvelope(const Components& components) // shared, not copied
    {
        // Goes through setComponent so that a null entry is replaced here too.
        for (int i = 0; i < N; ++i)
            setComponent(i, components[i]);
    }

    V evaluate(float time) const
    {
        // Written through V's operator[], which is unchecked: N must not exceed the number of
        // floats in V.
        V v;
        for (int i = 0; i < N; ++i)
            v[i] = components_[i]->evaluate(time);
        return v;
    }

    double evaluationCost() const // in element updates: each component's lookup
    {
        double updates = 0;
        for (const auto& component : components_)
            updates += component->evaluationCost();
        return updates;
    }

    // i in 0..N-1; a null envelope becomes an empty one.
    const Core::Ref<Envelope>& getComponent(int i) const { return components_[i]; }
    void setComponent(int i, const Core::Ref<Envelope>& envelope)
    {
        components_[i] = envelope ? envelope : Core::Ref<Envelope>(new Envelope);
    }

    // The copy starts with its own empty envelopes, each then replaced by a clone, so later edits
    // to either side do not reach the other.
    Core::Ref<Derived> clone() const
    {
        Core::Ref<Derived> copy(new Derived);
        for (int i = 0; i < N; ++i)
            copy->setComponent(i, components_[i]->clone());
        return copy;
    }

    // Changes the envelopes in place, as do the edits below: whoever else holds a reference to one
    // sees the change. Clone first for an independent edit.
    void addKeyAt(float time)
    {
        for (auto& component : components_)
            component->addKeyAt(time);
    }
    void removeKeyAt(float time, float tolerance)
    {
        for (auto& component : components_)
            component->removeKeyAt(time, tolerance);
    }
    // Every component gets the call, even where its delta is 0: (1, 0, 0) still passes 0 to y and
    // z.
    void addValueAt(float time, const V& delta, bool create, float tolerance)
    {
        for (int i = 0; i < N; ++i)
            components_[i]->addValueAt(time, delta[i], create, tolerance);
    }
    void shiftTime(float dt)
    {
        for (auto& component : components_)
            component->shiftTime(dt);
    }
    void scaleTime(float origin, float factor)
    {
        for (auto& component : components_)
            component->scaleTime(origin, factor);
    }

    // Replaces the references instead of refilling the old envelopes, so another holder of an old
    // one keeps it as it was.
    void read(std::istream& in) override
    {
        for (auto& component : components_)
            component = Core::readObject<Envelope>(in);
    }
    void write(std::ostream& out) override
    {
        for (auto& component : components_)
            Core::writeObject(out, component);
    }

private:
    Components components_;
};

class Vector2Envelope : public VectorEnvelope<Vector2Envelope, Vector2, 2> {
public:
    // Must stay available: clone in the base creates its copy with new Derived.
    Vector2Envelope() = default;
    Vector2Envelope(const Core::Ref<Envelope>& x, const Core::Ref<Envelope>& y) : VectorEnvelope({x, y}) {}
};

class Vector3Envelope : public VectorEnvelope<Vector3Envelope, Vector3, 3> {
public:
    Vector3Envelope() = default;
    Vector3Envelope(const Core::Ref<Envelope>& x, const Core::Ref<Envelope>& y, const Core::Ref<Envelope>& z)
        : VectorEnvelope({x, y, z})
    {
    }
};

// With N = 4 evaluate overwrites all four floats, so w comes from its envelope and not from
// Vector4's default of 1.
class Vector4Envelope : public VectorEnvelope<Vector4Envelope, Vector4, 4> {
public:
    Vector4Envelope() = default;
    Vector4Envelope(const Core::Ref<Envelope>& x, const Core::Ref<Envelope>& y, const Core::Ref<Envelope>& z,
                    const Core::Ref<Envelope>& w)
        : VectorEnvelope({x, y, z, w})
    {
    }
};

using Vector2EnvelopeCreator = Core::CreatorOf<Vector2Envelope>;
using Vector3EnvelopeCreator = Core::CreatorOf<Vector3Envelope>;
using Vector4EnvelopeCreator = Core::CreatorOf<Vector4Envelope>;

} // namespace Math
