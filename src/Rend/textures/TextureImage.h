// TextureImage: a texture made from an image of the image library, in one, two or three
// dimensions or as a cube map; the GL texture is uploaded on the first bind or create. The
// levels the driver will hold are on the show's memory account from setImage on, beside
// the image's own pixels, which the image library keeps. Mip levels are the driver's, made
// from level 0 at the image's own size as it is uploaded: no copy of the image is made.
// Stream form after the filter: the image's name (empty without image).
#pragma once

#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Img/Image.h"
#include "Rend/textures/Texture.h"

namespace Img {
class Image1D;
class Image2D;
class Image3D;
class ImageCubeMap;
} // namespace Img

namespace Rend {

class TextureImage : public Texture {
public:
    ~TextureImage() override = default;

    void read(std::istream& in) override;   // finds the image by name or alias; null when absent
    void write(std::ostream& out) override;

    bool hasName(const std::string& name) const override; // the image's name or alias
    void bind() override;
    void unbind() override;
    // Uploads the image unless GL already has the texture. Throws std::runtime_error for an
    // image GL cannot take (size outside the driver's limits, no pixels, missing faces, a
    // format the image kind cannot use) and for 3D or cube-map textures the driver lacks;
    // no GL texture is left behind then. Leaves the active unit's binding and enable of the
    // target, and the unpack alignment, as it found them.
    void create() override;
    void release() override { texture.reset(); }
    const std::string& getName() const override; // the image's name; empty without image

    // Reserves what the GL texture of the image will hold, with the mip levels the filter
    // asks for; throws std::runtime_error when the account refuses it, holding no image then.
    void setImage(const Core::Ref<Img::Image>& image);
    Core::Ref<Img::Image> getImage() const { return image_; }

private:
    GlTexture upload1D(const Img::Image1D& image);
    GlTexture upload2D(const Img::Image2D& image);
    GlTexture upload3D(const Img::Image3D& image);
    GlTexture uploadCubeMap(const Img::ImageCubeMap& image);
    GlTexture beginUpload(uint32_t glTarget); // new bound and enabled texture with the filter set

    Core::Ref<Img::Image> image_;
    Core::MemoryBudget::Reservation memory_; // the GL texture's levels
};

using TextureImageCreator = Core::CreatorOf<TextureImage>;

} // namespace Rend
