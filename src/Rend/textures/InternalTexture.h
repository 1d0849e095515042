// InternalTexture: an empty named 2D texture of a given size and pixel format that effects
// fill by copying from the frame buffer. Binding loads the flipped texture matrix.
// Stream form after the filter: name, width, height, format (int32s and a string).
#pragma once

#include "Rend/textures/CopyTexture.h"

namespace Rend {

class InternalTexture : public CopyTexture {
public:
    InternalTexture();
    ~InternalTexture() override = default; // the GL texture goes with it

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void bind() override;
    void unbind() override;
    // Defines level 0 afresh every time. Throws std::runtime_error for a size outside
    // 1..GL_MAX_TEXTURE_SIZE or a format without an uncompressed GL format.
    void create() override;

    void setSize(int32_t width, int32_t height, int32_t format); // ignored once the GL texture exists
    int32_t getFormat() const { return format_; }
    std::string describe() const override { return "internal texture '" + name_ + "'"; }

private:
    void beginCopy() override;
    uint32_t copyFormat() const override;

    int32_t format_ = 8; // RGBA
};

using InternalTextureCreator = Core::CreatorOf<InternalTexture>;

} // namespace Rend
