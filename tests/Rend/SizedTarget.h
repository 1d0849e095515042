// SizedTarget: a render target that only carries a name and a size, for writing renderer
// resources whose render-target textures name targets of any size without making them.
#pragma once

#include "Core/Ref.h"
#include "Rend/textures/PBuffer.h"
#include "Rend/textures/PBufferTexture.h"

#include <string>

namespace RendTest {

class SizedTarget : public Rend::PBuffer {
public:
    SizedTarget(const std::string& name, int32_t width, int32_t height, bool mipmap)
    {
        setName(name);
        setSize(width, height, mipmap, {});
    }
    void create(int32_t, int32_t, bool) override {}
    void release() override {}
    void begin() override {}
    void end() override {}
    void bindTexture() override {}
    void releaseTexture() override {}
};

// The texture a renderer resource stores for a target of that name and size.
inline Core::Ref<Rend::PBufferTexture> targetTexture(const std::string& name, int32_t width, int32_t height,
                                                     bool mipmap = false)
{
    Core::Ref<Rend::PBufferTexture> texture(new Rend::PBufferTexture);
    texture->setBuffer(Core::Ref<Rend::PBuffer>(new SizedTarget(name, width, height, mipmap)));
    return texture;
}

} // namespace RendTest
