// DepthTexture: a named depth-component 2D texture, compared against depth values when
// sampled (shadow maps); filled by copying from the depth buffer. Its target field stays 0.
// Stream form after the filter (which plays no part): name, width, height.
#pragma once

#include "Rend/textures/CopyTexture.h"

namespace Rend {

class DepthTexture : public CopyTexture {
public:
    ~DepthTexture() override = default;

    void bind() override;
    void unbind() override;
    // Throws std::runtime_error for a size outside 1..GL_MAX_TEXTURE_SIZE.
    void create() override;

    // Ignored once the GL texture exists.
    void setSize(int32_t width, int32_t height) { setTextureSize(width, height); }
    std::string describe() const override { return "depth texture '" + name_ + "'"; }

private:
    void beginCopy() override;
    uint32_t copyFormat() const override;
};

using DepthTextureCreator = Core::CreatorOf<DepthTexture>;

} // namespace Rend
