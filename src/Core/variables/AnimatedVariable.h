// AnimatedVariable: the envelope and the per-component time functions shared by every
// variable kind but strings, with their stream part: a u16 bit word (bit 0 envelope,
// bit 1 + i function of component i), then the named objects, each framed.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Function.h"
#include "Core/stream/Stream.h"
#include "Core/variables/Variable.h"

#include <cstdint>
#include <istream>
#include <type_traits>

namespace Core {

template <class EnvelopeT, int Components>
class AnimatedVariable : public Variable {
public:
    void setEnvelope(const Ref<EnvelopeT>& envelope)
    {
        envelope_ = envelope;
        notifyOwner();
    }
    Ref<EnvelopeT> getEnvelope() const { return envelope_; }

    // The function of one component (0 = x); out-of-range components are ignored.
    // Setting a function does not notify the owner.
    void setFunction(int component, const Ref<Function>& function)
    {
        if (component >= 0 && component < Components)
            functions_[component] = function;
    }
    Ref<Function> getFunction(int component) const
    {
        return component >= 0 && component < Components ? functions_[component] : Ref<Function>();
    }
    // The single function of a scalar kind.
    template <int C = Components, std::enable_if_t<C == 1, int> = 0>
    void setFunction(const Ref<Function>& function) { functions_[0] = function; }
    template <int C = Components, std::enable_if_t<C == 1, int> = 0>
    Ref<Function> getFunction() const { return functions_[0]; }

    // One update, the envelope's lookups and each function's own cost.
    FrameCost evaluationCost() const override
    {
        FrameCost cost = Variable::evaluationCost();
        if (envelope_)
            cost.updates += envelope_->evaluationCost();
        for (const Ref<Function>& function : functions_)
            if (function)
                cost += function->evaluationCost();
        return cost;
    }

    void shiftTime(float offset) override
    {
        if (envelope_)
            envelope_->shiftTime(offset);
    }
    void scaleTime(float origin, float factor) override
    {
        if (envelope_)
            envelope_->scaleTime(origin, factor);
    }

protected:
    // True when an envelope or a function drives the value.
    bool animated() const
    {
        if (envelope_)
            return true;
        for (const Ref<Function>& function : functions_)
            if (function)
                return true;
        return false;
    }
    // Every value a component takes at the times [from, to] when it starts within `value`
    // (the stored value, or the envelope's range): `value` through the component's function.
    Range functionRange(int component, const Range& value, float from, float to) const
    {
        const Function* function = functions_[component].get();
        return function ? function->combined(value, from, to) : value;
    }

    // One component through its function, when it has one.
    float combine(int component, float value, float time)
    {
        Function* function = functions_[component].get();
        return function ? function->combine(value, time) : value;
    }

    // A clear bit leaves the reference as it was; an object of another class throws.
    void readAnimation(std::istream& in)
    {
        const uint8_t low = readByte(in);
        const uint16_t bits = uint16_t(low | readByte(in) << 8);
        this->checkRead(in); // the stored value and the bit word are complete
        if (bits & 1)
            envelope_ = readObject<EnvelopeT>(in);
        for (int i = 0; i < Components; ++i)
            if (bits & (2 << i))
                functions_[i] = readObject<Function>(in);
    }
    void writeAnimation(std::ostream& out)
    {
        uint16_t bits = envelope_ ? 1 : 0;
        for (int i = 0; i < Components; ++i)
            if (functions_[i])
                bits |= uint16_t(2 << i);
        writeByte(out, uint8_t(bits & 0xff));
        writeByte(out, uint8_t(bits >> 8));
        if (envelope_)
            writeObject(out, envelope_);
        for (const Ref<Function>& function : functions_)
            if (function)
                writeObject(out, function);
    }

    Ref<EnvelopeT> envelope_;
    Ref<Function> functions_[Components];
};

} // namespace Core
