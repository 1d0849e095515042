// PBuffer: a named off-screen render target (colour with depth and stencil) that drawing can
// be redirected into and whose colour buffer can be bound as a texture. The interface only;
// Framebuffer implements it with framebuffer objects.
#pragma once

#include "Core/Countable.h"

#include <cstdint>
#include <string>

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
