// Image: the shared base of the four image kinds (1D, 2D, 3D, cube map): name, alias and
// pixel format. Holds no pixels itself; kinds are told apart by their run-time type.
#pragma once

#include "Core/Countable.h"

#include <cstdint>
#include <string>

namespace Img {

class Image : public Core::Countable {
public:
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setAlias(const std::string& alias) { alias_ = alias; }
    const std::string& getAlias() const { return alias_; }
    void setFormat(int32_t format) { format_ = format; }
    int32_t getFormat() const { return format_; }

    // 1 for RED..INTENSITY, 2 for LUMINANCE_ALPHA, 3 for RGB/BGR, 4 for RGBA/BGRA,
    // 0 for the compressed formats and any number outside the table.
    static constexpr int32_t getBytesPerPixel(int32_t format)
    {
        switch (format) {
        case 0: case 1: case 2: case 3: case 4: case 5: // RED .. INTENSITY
            return 1;
        case 6: // LUMINANCE_ALPHA
            return 2;
        case 7: case 9: // RGB, BGR
            return 3;
        case 8: case 10: // RGBA, BGRA
            return 4;
        default:
            return 0;
        }
    }

private:
    std::string name_;
    std::string alias_;
    int32_t format_ = 0;
};

} // namespace Img
