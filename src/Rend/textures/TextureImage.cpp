/*
 * Turns a library image into a GL texture and keeps its memory reservation in step with the image.
 * setImage drops the old texture and reserves bytes for the new one; the upload waits for create,
 * which bind calls when GL has no live texture. create picks the target by the image's class, then
 * hands over to the matching upload method. Each of those runs its checks first, calls beginUpload
 * for a bound texture and sends the pixels. The byte count in textureBytes must follow what the
 * upload methods really send.
 */
#include "Rend/textures/TextureImage.h"

#include "Core/stream/Stream.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/Renderer.h"
#include "Rend/textures/ScopedTextureUpload.h"

#include <GL/glew.h>

#include <stdexcept>

namespace Rend {

namespace {

// getName returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoName;

std::string describe(const Img::Image& image)
{
    return "texture of image '" + image.getName() + "'";
}

// The uploads hand GL tightly packed rows; any other alignment would read past the pixels.
void packRowsTightly()
{
    // GL's default alignment of 4 would take a 3-pixel RGB row of 9 bytes to occupy 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GlFormat checkedFormat(const Img::Image& image, bool compressedAllowed)
{
    const GlFormat format = glFormatOf(image.getFormat());
    // An internal format of 0 is glFormatOf's mark for a number outside its table. Only upload2D
    // allows compressed formats, as it alone has a compressed upload path.
    if (format.internalFormat == 0 || (!compressedAllowed && isCompressedFormat(image.getFormat())))
        throw std::runtime_error(describe(image) + ": pixel format " + std::to_string(image.getFormat()) +
                                 " cannot be used for this kind of image");
    return format;
}

void checkPixels(const Img::Image& image, const uint8_t* data)
{
    if (!data)
        throw std::runtime_error(describe(image) + ": the image has no pixels");
}

// Mip levels, when the filter asks for them, are built by the driver from level 0 as it is
// uploaded, at the image's own size: no scaled or converted copy of the image is made, and
// the texture holds exactly the levels the account counts.
void buildLevelsOnUpload(uint32_t target, int32_t filter)
{
    if (Texture::wantsMipmaps(filter))
        glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
}

// The bytes the driver holds for the image's texture. Compressed images are uploaded
// without mip levels, 3D ones always.
double textureBytes(const Img::Image& image, bool mipmaps)
{
    // A 256 x 256 uncompressed 2D image counts 262144 bytes, or 349524 with mip levels, even when
    // its own pixels take three bytes each.
    if (auto* image1D = dynamic_cast<const Img::Image1D*>(&image))
        return heldBytes(image1D->getWidth(), 1, 1, mipmaps);
    if (auto* image2D = dynamic_cast<const Img::Image2D*>(&image))
        return isCompressedFormat(image2D->getFormat())
                   ? double(Img::getLevelSize(image2D->getWidth(), image2D->getHeight(), image2D->getFormat()))
                   : heldBytes(image2D->getWidth(), image2D->getHeight(), 1, mipmaps);
    // Passes false whatever the filter asks for, because upload3D never turns level generation on.
    if (auto* image3D = dynamic_cast<const Img::Image3D*>(&image))
        return heldBytes(image3D->getWidth(), image3D->getHeight(), image3D->getDepth(), false);
    if (auto* cubeMap = dynamic_cast<const Img::ImageCubeMap*>(&image))
        return Img::ImageCubeMap::faceCount * heldBytes(cubeMap->getWidth(), cubeMap->getHeight(), 1, mipmaps);
    return 0;
}

// The target the image's texture is made on; 0 for an image of no kind GL holds. Throws
// std::runtime_error for a kind the driver lacks, before any GL state is read or changed.
uint32_t uploadTarget(const Img::Image& image)
{
    if (dynamic_cast<const Img::Image1D*>(&image))
        return GL_TEXTURE_1D;
    if (dynamic_cast<const Img::Image2D*>(&image))
        return GL_TEXTURE_2D;
    if (dynamic_cast<const Img::Image3D*>(&image)) {
        // Either the extension or the core version that took it in is enough.
        if (!GLEW_EXT_texture3D && !GLEW_VERSION_1_2)
            throw std::runtime_error("3D textures are not supported");
        return GL_TEXTURE_3D;
    }
    if (dynamic_cast<const Img::ImageCubeMap*>(&image)) {
        if (!GLEW_ARB_texture_cube_map && !GLEW_EXT_texture_cube_map && !GLEW_VERSION_1_3)
            throw std::runtime_error("Cubemap textures are not supported");
        return GL_TEXTURE_CUBE_MAP;
    }
    return 0;
}

} // namespace

void TextureImage::read(std::istream& in)
{
    // The filter has to be read before setImage, which sizes the reservation by it.
    Texture::read(in);
    const std::string name = Core::readString(in);
    setImage(Img::ImageLibrary::instance().findImage(name));
}

void TextureImage::write(std::ostream& out)
{
    Texture::write(out);
    Core::writeString(out, getName());
}

bool TextureImage::hasName(const std::string& name) const
{
    // An empty name matches nothing, even where the image's name or alias is itself empty.
    return image_ && !name.empty() && (name == image_->getName() || name == image_->getAlias());
}

const std::string& TextureImage::getName() const
{
    return image_ ? image_->getName() : kNoName;
}

void TextureImage::setImage(const Core::Ref<Img::Image>& image)
{
    // The GL texture shows the old image, and create would keep it as live, so it has to go before
    // the image changes.
    if (image_)
        release();
    image_ = nullptr;
    // The old reservation is given back before the new one is asked for, so the two never count
    // together against the account.
    memory_.release();
    if (image)
        memory_.reserve(textureBytes(*image, wantsMipmaps(filter)), describe(*image));
    // Set last: when the reservation throws, the image stays null and the later calls do nothing.
    image_ = image;
}

void TextureImage::create()
{
    // Asks GL rather than just testing the handle, so a name GL no longer knows as a texture is
    // uploaded again.
    if (!image_ || hasLiveTexture())
        return;
    const uint32_t glTarget = uploadTarget(*image_);
    if (glTarget == 0)
        return;
    // A create outside a bind (the load's end) leaves the unit as the next bind will find it.
    const ScopedTextureUpload keep(glTarget);
    // An upload hands over its texture only when finished. If it throws, its local handle deletes
    // the new name and the member keeps its former value.
    if (auto* image1D = dynamic_cast<const Img::Image1D*>(image_.get()))
        texture = upload1D(*image1D);
    else if (auto* image2D = dynamic_cast<const Img::Image2D*>(image_.get()))
        texture = upload2D(*image2D);
    else if (auto* image3D = dynamic_cast<const Img::Image3D*>(image_.get()))
        texture = upload3D(*image3D);
    else if (auto* cubeMap = dynamic_cast<const Img::ImageCubeMap*>(image_.get()))
        texture = uploadCubeMap(*cubeMap);
}

void TextureImage::bind()
{
    if (!image_)
        return;
    if (!hasLiveTexture())
        create();
    // Still empty when the image is of a kind uploadTarget does not know; the bind then changes
    // nothing. After a create the texture must be bound here, because the upload scope has put the
    // earlier binding back.
    if (texture) {
        glEnable(target);
        glBindTexture(target, texture.get());
    }
}

void TextureImage::unbind()
{
    // Only the enable is cleared; the texture stays bound to the unit's target.
    if (image_ && texture)
        glDisable(target);
}

// Called only after an upload's checks have passed, since from here on a GL name exists and the
// unit's state changes. The filter and the upload calls act on whatever is bound to the target, so
// the bind comes first.
GlTexture TextureImage::beginUpload(uint32_t glTarget)
{
    // Kept for bind and unbind, which enable and disable this same target later.
    target = glTarget;
    GlTexture made = makeGlTexture();
    glBindTexture(target, made.get());
    glEnable(target);
    Renderer::setTextureFilter(target, filter);
    packRowsTightly();
    return made;
}

GlTexture TextureImage::upload1D(const Img::Image1D& image)
{
    const GlFormat format = checkedFormat(image, false);
    // A 1D image has no height, so 1 stands in for it and only the width can fail.
    checkTextureSize(describe(image), image.getWidth(), 1);
    checkPixels(image, image.getData());

    GlTexture made = beginUpload(GL_TEXTURE_1D);
    // Has to precede the upload: GL builds the levels when level 0 is written with the flag
    // already on.
    buildLevelsOnUpload(GL_TEXTURE_1D, filter);
    glTexImage1D(GL_TEXTURE_1D, 0, format.internalFormat, image.getWidth(), 0, format.pixelFormat, GL_UNSIGNED_BYTE,
                 image.getData());
    return made;
}

GlTexture TextureImage::upload2D(const Img::Image2D& image)
{
    const GlFormat format = checkedFormat(image, true);
    checkTextureSize(describe(image), image.getWidth(), image.getHeight());
    checkPixels(image, image.getData());

    GlTexture made = beginUpload(GL_TEXTURE_2D);
    if (isCompressedFormat(image.getFormat())) {
        // Compressed images carry level 0 only, whatever the filter asks for.
        const uint64_t size = Img::getLevelSize(image.getWidth(), image.getHeight(), image.getFormat());
        // GL rejects the data if the byte count differs from what the format and size require. It
        // comes from the same function the memory account uses.
        glCompressedTexImage2DARB(GL_TEXTURE_2D, 0, format.internalFormat, image.getWidth(), image.getHeight(), 0,
                                  static_cast<GLsizei>(size), image.getData());
    } else {
        buildLevelsOnUpload(GL_TEXTURE_2D, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, image.getWidth(), image.getHeight(), 0,
                     format.pixelFormat, GL_UNSIGNED_BYTE, image.getData());
    }
    return made;
}

GlTexture TextureImage::upload3D(const Img::Image3D& image)
{
    const GlFormat format = checkedFormat(image, false);
    // 3D textures have a limit of their own, and three sides to test, so checkTextureSize does not
    // fit here.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    const int32_t sides[] = {image.getWidth(), image.getHeight(), image.getDepth()};
    for (int32_t side : sides)
        if (side < 1 || side > limit)
            throw std::runtime_error(describe(image) + ": size " + std::to_string(sides[0]) + " x " +
                                     std::to_string(sides[1]) + " x " + std::to_string(sides[2]) +
                                     " outside 1.." + std::to_string(limit));
    checkPixels(image, image.getData());

    GlTexture made = beginUpload(GL_TEXTURE_3D);
    glTexImage3D(GL_TEXTURE_3D, 0, format.internalFormat, image.getWidth(), image.getHeight(), image.getDepth(), 0,
                 format.pixelFormat, GL_UNSIGNED_BYTE, image.getData());
    return made;
}

GlTexture TextureImage::uploadCubeMap(const Img::ImageCubeMap& image)
{
    const GlFormat format = checkedFormat(image, false);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &limit);

    // Check every face before anything is made.
    const Img::Image2D* faces[Img::ImageCubeMap::faceCount] = {};
    // The faces are collected here so that the upload loop below can use them without testing
    // again.
    for (int i = 0; i < Img::ImageCubeMap::faceCount; ++i) {
        // The cast gives null both for an empty face and for one that is not a 2D image, so both
        // are reported as missing.
        faces[i] = dynamic_cast<const Img::Image2D*>(image.getFace(i).get());
        if (!faces[i])
            throw std::runtime_error(describe(image) + ": cube face " + std::to_string(i) + " is missing");
        const int32_t width = faces[i]->getWidth(), height = faces[i]->getHeight();
        if (width < 1 || height < 1 || width > limit || height > limit)
            throw std::runtime_error(describe(image) + ": face size " + std::to_string(width) + " x " +
                                     std::to_string(height) + " outside 1.." + std::to_string(limit));
        // One format, taken from the cube map, describes the pixels of all faces; a face stored
        // differently would be read with the wrong layout.
        if (faces[i]->getFormat() != image.getFormat())
            throw std::runtime_error(describe(image) + ": face " + std::to_string(i) + " has pixel format " +
                                     std::to_string(faces[i]->getFormat()));
        checkPixels(image, faces[i]->getData());
    }

    GlTexture made = beginUpload(GL_TEXTURE_CUBE_MAP);
    buildLevelsOnUpload(GL_TEXTURE_CUBE_MAP, filter);
    for (int i = 0; i < Img::ImageCubeMap::faceCount; ++i) {
        const Img::Image2D& face = *faces[i];
        // GL numbers the face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 2 goes to
        // +Y.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, format.internalFormat, face.getWidth(), face.getHeight(),
                     0, format.pixelFormat, GL_UNSIGNED_BYTE, face.getData());
    }
    return made;
}

} // namespace Rend
