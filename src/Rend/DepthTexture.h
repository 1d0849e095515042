// DepthTexture: a named depth-component 2D texture, compared against depth values when
// sampled (shadow maps); filled by copying from the depth buffer. Its target field stays 0.
// Stream form after the filter (which plays no part): name, width, height.
#pragma once

#include "Rend/Texture.h"

namespace Rend {

class DepthTexture : public Texture {
public:
    ~DepthTexture() override = default;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool hasName(const std::string& name) const override { return name == name_; }
    void bind() override;
    void unbind() override;
    // Throws std::runtime_error for a size outside 1..GL_MAX_TEXTURE_SIZE.
    void create() override;
    void release() override { texture.reset(); }
    const std::string& getName() const override { return name_; }

    void setName(const std::string& name) { name_ = name; }
    void setSize(int32_t width, int32_t height); // ignored once the GL texture exists
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }

    // Copy a rectangle of the depth buffer (window coordinates, origin lower left).
    void copyImage(int32_t x, int32_t y, int32_t width, int32_t height);
    void copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void beginCopy();

    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

using DepthTextureCreator = Core::CreatorOf<DepthTexture>;

} // namespace Rend
