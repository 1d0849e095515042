// Vector2Variable, Vector3Variable, Vector4Variable: vector parameters (positions,
// sizes, RGBA colours). A vector envelope replaces the whole stored vector; each
// component may have its own function, combined by that function's own mode.
#pragma once

#include "Core/variables/AnimatedVariable.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/VectorValue.h"
#include "Math/VectorEnvelope.h"

#include <algorithm>
#include <typeinfo>

namespace Core {

// Shared body of the vector variables. V needs an operator[] over N float components, and
// EnvelopeT a component envelope for each index; component i is combined with function i. Base
// members are reached through this-> because the base class depends on the template parameters.
template <class V, class EnvelopeT, int N>
class VectorVariable : public AnimatedVariable<EnvelopeT, N> {
public:
    void setValue(const V& value)
    {
        value_ = value;
        this->notifyOwner();
    }
    const V& getValue() const { return value_; }

    void evaluate(float time, Value* out) override
    {
        if (this->envelope_)
            value_ = this->envelope_->evaluate(time);
        // The functions work on a copy, so value_ keeps the envelope's or the set vector and their
        // effect does not pile up over evaluations.
        V result = value_;
        for (int i = 0; i < N; ++i)
            result[i] = this->combine(i, result[i], time);
        if (out && typeid(*out) == typeid(VectorValue<V>))
            static_cast<VectorValue<V>*>(out)->setValue(result);
    }

    // Bounds each component on its own and keeps the largest magnitude, not the vector's length:
    // components within [-3, 1] and [0, 2] give 3, apart from any widening.
    double reach(float from, float to) const override
    {
        double most = 0;
        for (int i = 0; i < N; ++i) {
            const Range value =
                this->envelope_ ? this->envelope_->getComponent(i)->range(from, to) : Range::of(value_[i]);
            most = std::max(most, this->functionRange(i, value, from, to).magnitude());
        }
        return most;
    }

    void read(std::istream& in) override
    {
        Variable::read(in);
        // The components are streamed in index order without a count, so N fixes the layout and
        // write must match it.
        for (int i = 0; i < N; ++i)
            value_[i] = readFloat(in);
        this->readAnimation(in);
    }
    void write(std::ostream& out) override
    {
        Variable::write(out);
        for (int i = 0; i < N; ++i)
            writeFloat(out, value_[i]);
        this->writeAnimation(out);
    }

private:
    // Overwritten by evaluate when there is an envelope; getValue and write then give the vector
    // of the last evaluation.
    V value_;
};

class Vector2Variable : public VectorVariable<Math::Vector2, Math::Vector2Envelope, 2> {};
class Vector3Variable : public VectorVariable<Math::Vector3, Math::Vector3Envelope, 3> {};
class Vector4Variable : public VectorVariable<Math::Vector4, Math::Vector4Envelope, 4> {};

using Vector2VariableCreator = CreatorOf<Vector2Variable>;
using Vector3VariableCreator = CreatorOf<Vector3Variable>;
using Vector4VariableCreator = CreatorOf<Vector4Variable>;

} // namespace Core
