// PBuffer: a named off-screen render target (colour with depth and stencil) that drawing can
// be redirected into and whose colour buffer can be bound as a texture. What it holds is on
// the show's memory account while it holds it. The interface only; Framebuffer implements
// it with framebuffer objects.
#pragma once

#include "Core/Countable.h"
#include "Core/budget/MemoryBudget.h"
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

    // The memory a target of that size holds: RGBA8 colour with its mip levels and a packed
    // 24/8 depth-stencil buffer; nothing for a size below 1.
    static double memoryBytes(int32_t width, int32_t height, bool mipmap);
    // A reservation of that memory on the show's account, e.g. for "render target 'big'
    // 4096 x 4096"; throws std::runtime_error when the account refuses it.
    static Core::MemoryBudget::Reservation reserveMemory(const std::string& name, int32_t width, int32_t height,
                                                         bool mipmap);

protected:
    // The size made, with the reservation of what it holds.
    void setSize(int32_t width, int32_t height, bool mipmap, Core::MemoryBudget::Reservation memory)
    {
        width_ = width;
        height_ = height;
        mipmap_ = mipmap;
        memory_ = std::move(memory);
    }
    void releaseMemory() { memory_.release(); }

private:
    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool mipmap_ = false;
    Core::MemoryBudget::Reservation memory_;
};

} // namespace Rend
