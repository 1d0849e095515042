// InternalTexture: an empty named 2D texture of a given size and pixel format that effects
// fill by copying from the frame buffer. Binding loads the flipped texture matrix.
// Stream form after the filter: name, width, height, format (int32s and a string).
#pragma once

#include "Rend/Texture.h"

namespace Rend {

class InternalTexture : public Texture {
public:
    InternalTexture();
    ~InternalTexture() override = default; // the GL texture goes with it

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool hasName(const std::string& name) const override { return name == name_; }
    void bind() override;
    void unbind() override;
    // Defines level 0 afresh every time. Throws std::runtime_error for a size outside
    // 1..GL_MAX_TEXTURE_SIZE or a format without an uncompressed GL format.
    void create() override;
    void release() override { texture.reset(); }
    const std::string& getName() const override { return name_; }

    void setName(const std::string& name) { name_ = name; }
    void setSize(int32_t width, int32_t height, int32_t format); // ignored once the GL texture exists
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    int32_t getFormat() const { return format_; }

    // Copy a rectangle of the read buffer (window coordinates, origin lower left).
    void copyImage(int32_t x, int32_t y, int32_t width, int32_t height);
    void copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void beginCopy(); // creates when needed; leaves the texture bound and enabled

    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t format_ = 8; // RGBA
};

using InternalTextureCreator = Core::CreatorOf<InternalTexture>;

} // namespace Rend
