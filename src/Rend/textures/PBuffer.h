// PBuffer: a named off-screen render target (colour with depth and stencil) that drawing can
// be redirected into and whose colour buffer can be bound as a texture. The interface only;
// Framebuffer implements it with framebuffer objects.
#pragma once

#include "Core/Countable.h"
#include "Core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Rend {

class PBuffer : public virtual Core::Countable {
public:
    ~PBuffer() override = default;

    virtual void create(int32_t width, int32_t height, bool mipmap) = 0; // replaces what was made
    virtual void release() = 0;      // deletes the GL objects
    virtual void begin() = 0;        // drawing goes into the target
    virtual void end() = 0;          // and back to where it went before
    virtual void bindTexture() = 0;  // colour buffer on the active texture unit; not while active
    virtual void releaseTexture() = 0;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    bool hasMipmaps() const { return mipmap_; }

    // The memory a target of that size holds: RGBA8 colour (a third more with mip levels)
    // and a packed 24/8 depth-stencil buffer; nothing for a size below 1.
    static double memoryBytes(int32_t width, int32_t height, bool mipmap);
    // Throws std::runtime_error when a new target of that size, with the targets `held`,
    // would hold more memory than the frame budget allows (Core::FrameBudget), e.g.
    // "render target 'big' with the 3 made before it: a frame would hold ... bytes, ...".
    static void checkMemory(const std::string& name, int32_t width, int32_t height, bool mipmap,
                            const std::vector<Core::Ref<PBuffer>>& held);

protected:
    void setSize(int32_t width, int32_t height, bool mipmap)
    {
        width_ = width;
        height_ = height;
        mipmap_ = mipmap;
    }

private:
    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool mipmap_ = false;
};

} // namespace Rend
