// Streamable: an object that reads and writes its own fields on a byte stream.
// Derived classes call their base's read/write first, so base fields come first.
#pragma once

#include "Core/Countable.h"

#include <iosfwd>

namespace Core {

class Streamable : public virtual Countable {
public:
    virtual void read(std::istream& in) = 0;
    virtual void write(std::ostream& out) = 0;
};

} // namespace Core
