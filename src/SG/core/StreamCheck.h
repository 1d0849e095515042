// checkStream: the scene graph's test that a record's fixed fields were all there. The
// object stream reads 0 past the end and leaves the stream failed; a scene object cut
// inside its fields is an error, not a node full of zeros.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

namespace SG {

inline void checkStream(const std::istream& in, const std::string& what)
{
    if (in.fail())
        throw std::runtime_error(what + ": stream ends inside its fields");
}

} // namespace SG
