/*
 * Keeps a list of named integers and an index that selects one. The setters search the list and
 * store the matching index; evaluation may replace that index from the envelope, passes it through
 * the component's function and hands the selected entry to the output value.
 */
#include "Core/variables/EnumVariable.h"

#include "Core/variables/Value.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace Core {

void EnumVariable::choose(size_t index)
{
    index_ = int32_t(index);
    notifyOwner();
}

// The first match wins among duplicates. An unknown name keeps the current choice and does not
// notify the owner.
void EnumVariable::setValueByName(const std::string& name)
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name)
            return choose(i);
}

void EnumVariable::setValue(int32_t value)
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].value == value)
            return choose(i);
}

// The index can come unchecked from a stream or an envelope, so it is tested here; outside the
// list there is no entry.
const EnumVariable::Entry* EnumVariable::getEntry() const
{
    return index_ >= 0 && size_t(index_) < entries_.size() ? &entries_[size_t(index_)] : nullptr;
}

int32_t EnumVariable::getEntryValue() const
{
    const Entry* entry = getEntry();
    return entry ? entry->value : 0;
}

void EnumVariable::evaluate(float time, Value* out)
{
    // The envelope's index is stored, so getEntry() afterwards reflects the last evaluated time.
    // The function's result is not stored.
    if (envelope_)
        index_ = floorToInt(envelope_->evaluate(time));
    const float result = combine(0, float(index_), time);
    if (!out || entries_.empty())
        return;
    const int32_t last = int32_t(entries_.size()) - 1;
    // With three entries last is 2, so an index of 5 selects entry 2 and -1 selects entry 0.
    const Entry& entry = entries_[size_t(std::clamp(floorToInt(result), 0, last))];
    // The exact type is compared, so an output of any other class, even a derived one, stays
    // untouched.
    if (typeid(*out) == typeid(IntegerValue))
        static_cast<IntegerValue*>(out)->setValue(entry.value);
    else if (typeid(*out) == typeid(EnumValue))
        static_cast<EnumValue*>(out)->setValue(entry.name, entry.value);
}

void EnumVariable::read(std::istream& in)
{
    Variable::read(in);
    index_ = readI32(in);
    const int32_t count = readI32(in);
    if (count > 0) {
        checkCount(in, uint32_t(count), 5, "enumeration entries"); // empty name + value
        for (int32_t i = 0; i < count; ++i) {
            std::string name = readString(in);
            const int32_t value = readI32(in);
            if (!in)
                throw std::runtime_error("EnumVariable " + getName() + ": stream ends inside entry " +
                                         std::to_string(i + 1) + " of " + std::to_string(count));
            addEntry(name, value);
        }
    }
    readAnimation(in);
}

void EnumVariable::write(std::ostream& out)
{
    Variable::write(out);
    writeI32(out, index_);
    writeI32(out, int32_t(entries_.size()));
    for (const Entry& entry : entries_) {
        writeString(out, entry.name);
        writeI32(out, entry.value);
    }
    writeAnimation(out);
}

} // namespace Core
