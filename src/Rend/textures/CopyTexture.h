// CopyTexture: the base of the named 2D textures that effects fill by copying from the frame
// buffer (internal and depth textures): their name, size and the copies. Each kind makes its
// GL texture and says which format a copy stores. What the GL texture will hold, with the
// mip levels the filter asks for, is on the show's memory account from the moment its size
// is set. Stream form after the filter: name, width, height; a kind appends its own fields.
#pragma once

#include "Core/budget/MemoryBudget.h"
#include "Rend/textures/Texture.h"

namespace Rend {

class CopyTexture : public Texture {
public:
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool hasName(const std::string& name) const override { return name == name_; }
    void release() override { texture.reset(); }
    const std::string& getName() const override { return name_; }

    void setName(const std::string& name) { name_ = name; }
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }

    // Copy a rectangle of the read buffer (window coordinates, origin lower left). Each
    // copy counts in the current renderer's frame tally (Renderer::admitWork) and is
    // skipped where the frame is cut.
    void copyImage(int32_t x, int32_t y, int32_t width, int32_t height);
    void copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width, int32_t height);

    virtual std::string describe() const = 0; // "internal texture 'name'", for errors

protected:
    // Ignored once the GL texture exists. Reserves what the texture will hold first: throws
    // std::runtime_error when the account refuses it, keeping the size it had.
    void setTextureSize(int32_t width, int32_t height);
    virtual void beginCopy() = 0;            // creates when needed; leaves the texture bound and enabled
    virtual uint32_t copyFormat() const = 0; // the internal format copyImage stores
    bool admitCopy(int32_t width, int32_t height) const;

    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;

private:
    Core::MemoryBudget::Reservation memory_; // the GL texture's levels at width_ x height_
};

} // namespace Rend
