// Texture: the base of the renderer's named GL textures (internal, image, depth and
// render-target textures). Owns the GL texture name, made by create (for a show, at the
// load's end: TextureLibrary::createAll), else on the first bind or copy. Stream form: the
// filter mode (int32); each kind appends its own fields.
// Also the shared table of GL pixel formats by image pixel format.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Streamable.h"
#include "Rend/GlObject.h"

#include <cstdint>
#include <string>

namespace Rend {

class Texture : public Core::Streamable {
public:
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    virtual bool hasName(const std::string& name) const = 0;
    virtual void bind() = 0;    // on the active texture unit; makes the GL texture when needed
    virtual void unbind() = 0;
    virtual void create() = 0;  // makes the GL texture; the unit's binding and enables stay as they were
    virtual void release() = 0; // deletes the GL texture
    virtual const std::string& getName() const = 0;

    uint32_t getTextureId() const { return texture.get(); }
    uint32_t getTarget() const { return target; } // GL enum; 0 until known
    int32_t getFilter() const { return filter; }
    void setFilter(int32_t mode) { filter = mode; }

    // Modes above 1 ask the uploads for mip levels, whatever filter the renderer sets for
    // them (Renderer::setTextureFilter).
    static bool wantsMipmaps(int32_t mode) { return mode > 1; }

    bool hasLiveTexture() const; // a name GL knows as a texture

protected:
    // Texture matrix t -> 1 - t, so pictures taken from a frame buffer (bottom row first)
    // show upright with image-texture coordinates (top row first); leaves GL_MODELVIEW selected.
    static void loadFlippedTextureMatrix();
    static void loadIdentityTextureMatrix();

    GlTexture texture;
    uint32_t target = 0;
    int32_t filter = 1;
};

// The GL formats a texture of an image pixel format (0-13) is made with. The one-channel
// colour formats and BGR/BGRA exist only as pixel formats in GL 1.x/2.x, so they are stored
// as RGB/RGBA; an intensity texture is sent as luminance. {0, 0} outside the table.
struct GlFormat {
    uint32_t internalFormat = 0;
    uint32_t pixelFormat = 0;
};
GlFormat glFormatOf(int32_t pixelFormat);
bool isCompressedFormat(int32_t pixelFormat);

// The memory a driver holds for an uncompressed texture of that size: 4 bytes a texel
// (three-channel formats are padded to four), and with mip levels every level down to
// 1 x 1. 0 when a side is below 1. What textures and render targets count on the show's
// memory account (Core/budget/MemoryBudget.h).
double heldBytes(int64_t width, int64_t height, int64_t depth, bool mipmaps);

// Throws std::runtime_error unless 1 <= width, height <= the driver's GL_MAX_TEXTURE_SIZE.
void checkTextureSize(const std::string& what, int32_t width, int32_t height);

} // namespace Rend
