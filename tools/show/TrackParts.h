// TrackParts: small builders for effects-track content written in code: timed nodes,
// parameters found by key, and the animation sources (keyframe envelopes, periodic
// functions, the music spectrum, expressions). Used by generated shows only.
#pragma once

#include "Core/variables/Function.h"
#include "Core/Ref.h"
#include "EFX/track/Node.h"
#include "Math/Envelope.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace Show {

template <class T>
Core::Ref<T> timedNode(const std::string& name, float startSec, float endSec)
{
    Core::Ref<T> node(new T);
    node->setName(name);
    node->setTimeInterval(EFX::TimeInterval(startSec, endSec));
    return node;
}

// The node's parameter of kind V under the key; throws when the node has none, so a
// misspelt key stops the writer instead of writing a show that ignores it.
template <class V>
Core::Ref<V> parameter(EFX::Node& node, const char* key)
{
    Core::Ref<V> variable = Core::refCast<V>(node.findVariable(key));
    if (!variable)
        throw std::logic_error(std::string("no parameter \"") + key + "\" of that kind on " + node.getName());
    return variable;
}

void setEnumByName(EFX::Node& node, const char* key, const char* entry); // throws for an unknown key

// Linear keys, (time, value) pairs.
Core::Ref<Math::Envelope> linearEnvelope(std::initializer_list<std::pair<float, float>> keys);

Core::Ref<Core::Function> sine(float frequencyHz, float min, float max);
// One band of the music spectrum times `scale`, averaged over `history` evaluations.
Core::Ref<Core::Function> spectrumBand(int32_t band, float scale, int32_t history = 1);
Core::Ref<Core::Function> expression(const char* text, int32_t combineMode = Core::Function::Add);

} // namespace Show
