/*
 * Keeps variables under their own names and passes evaluation, time changes, costs and streaming
 * on to them. Whatever enters, by call or from a stream, goes through add, which sets the owner
 * and files the variable under the name it has at that moment. Lookups and removal rely on that
 * key, so a variable must keep its name while it is in the map.
 */
#include "Core/variables/VariableMap.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"

namespace Core {

void VariableMap::addVariable(const std::string& key, const Ref<Variable>& variable, const std::string& description)
{
    if (!variable)
        return;
    // The name has to be set before add, which takes the key from it.
    variable->setName(key);
    variable->setDescription(description);
    add(variable);
}

void VariableMap::add(const Ref<Variable>& variable)
{
    if (!variable)
        return;
    variable->setOwner(owner_);
    variables_[variable->getName()] = variable;
}

void VariableMap::removeVariable(const Ref<Variable>& variable)
{
    if (!variable)
        return;
    const auto it = variables_.find(variable->getName());
    if (it != variables_.end())
        variables_.erase(it);
    variable->setOwner(nullptr);
}

Ref<Variable> VariableMap::findVariable(std::string_view key) const
{
    const auto it = variables_.find(key);
    return it != variables_.end() ? it->second : Ref<Variable>();
}

void VariableMap::evaluate(std::string_view key, float time, Value* out) const
{
    const auto it = variables_.find(key);
    if (it != variables_.end())
        it->second->evaluate(time, out);
}

FrameCost VariableMap::evaluationCost() const
{
    FrameCost cost;
    for (const auto& [key, variable] : variables_)
        cost += variable->evaluationCost();
    return cost;
}

void VariableMap::shiftTime(float offset)
{
    for (auto& [key, variable] : variables_)
        variable->shiftTime(offset);
}

void VariableMap::scaleTime(float origin, float factor)
{
    for (auto& [key, variable] : variables_)
        variable->scaleTime(origin, factor);
}

void VariableMap::read(std::istream& in)
{
    const uint32_t count = readU32(in);
    // The smallest framed variable: a class name and three empty strings, flags, a value.
    checkCount(in, count, 16, "variables");
    // Two streamed variables of one name leave a single entry, the later one, so the map can grow
    // by less than count.
    for (uint32_t i = 0; i < count; ++i)
        add(readObject<Variable>(in));
}

void VariableMap::write(std::ostream& out)
{
    writeU32(out, uint32_t(variables_.size()));
    for (auto& [key, variable] : variables_)
        writeObject(out, variable);
}

} // namespace Core
