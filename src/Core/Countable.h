// Countable: intrusive reference count, the virtual base of every shared object.
// Single-threaded by design: the count is a plain integer.
#pragma once

#include <cstdint>

namespace Core {

class Countable {
public:
    Countable() = default;
    Countable(const Countable&) {}                         // a copy starts with no holders
    Countable& operator=(const Countable&) { return *this; } // the count stays with its object
    virtual ~Countable() = default;

    int32_t addRef() { return ++count_; }

    // Deletes the object when the count reaches exactly 0; a count already at or
    // below 0 is decremented further without deleting anything.
    int32_t releaseRef()
    {
        const int32_t count = --count_;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t getRefCount() const { return count_; }

private:
    int32_t count_ = 0;
};

} // namespace Core
