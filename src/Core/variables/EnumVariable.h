// EnumVariable: a choice among named int32 entries, stored as an index that an envelope
// and a function may animate. Evaluates into an IntegerValue (the entry's value) or an
// EnumValue (its name and value); the animated index is floored and clamped to the entries.
#pragma once

#include "Core/variables/AnimatedVariable.h"
#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

class EnumVariable : public AnimatedVariable<Math::Envelope, 1> {
public:
    struct Entry {
        std::string name;
        int32_t value = 0;
    };

    void addEntry(const std::string& name, int32_t value) { entries_.push_back({name, value}); }
    const std::vector<Entry>& getEntries() const { return entries_; }

    // Choose the first entry of that name / value and notify the owner; when no entry
    // matches, nothing changes and the owner is not notified.
    void setValueByName(const std::string& name);
    void setValue(int32_t value);

    int32_t getIndex() const { return index_; } // as stored: not clamped
    const Entry* getEntry() const;             // the entry at the stored index; null outside
    int32_t getEntryValue() const;             // its value; 0 outside

    // Leaves out untouched when there are no entries.
    void evaluate(float time, Value* out) override;

    // index, entry count, entries (appended to those present), then the animation part
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    void choose(size_t index);

    std::vector<Entry> entries_;
    int32_t index_ = 0;
};

using EnumVariableCreator = CreatorOf<EnumVariable>;

} // namespace Core
