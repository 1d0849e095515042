/*
 * Turns pictures, fonts, program texts, music and meshes into resources and puts each into one
 * container as soon as it is added. Internal textures and shaders are only gathered, along with
 * the names of the images, until addRendererResource() registers them in the process-wide
 * libraries and writes the renderer resource from those. Whatever that resource should hold must
 * therefore be added before that call, and save() comes last.
 */
#include "show/ShowWriter.h"

#include "Core/stream/ClassRegistry.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/ImageResource.h"
#include "Img/PixelFormat.h"
#include "Math/MathRegistration.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/RendRegistration.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshResource.h"

#include <stdexcept>

namespace Show {

ShowWriter::ShowWriter()
    : container_(new Core::PPCFormat)
{
    // Objects are written under their registered class names.
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    Img::ImageLibrary::instance(); // registers the image resource
    Rend::registerClasses();
    SG::registerClasses();
}

// The picture is encoded whole, alpha included, in either case; `alpha` only chooses the "Format"
// stored beside the PNG data. With the default, Dropped, that is Img::RGB.
void ShowWriter::addImage(const std::string& name, const Picture& picture, ImageAlpha alpha)
{
    const std::vector<uint8_t> png = encodePng(picture);
    Core::Ref<Core::Resource> image(new Img::ImageResource);
    image->setName(name);
    image->setData(png.data(), static_cast<uint32_t>(png.size()));
    image->findPropertyAs<Core::IntegerProperty>("Format")->setValue(alpha == ImageAlpha::Kept ? Img::RGBA : Img::RGB);
    add(image, kImageOrder);
    // Remembered so that addRendererResource() can make a texture of the same name.
    imageNames_.push_back(name);
}

void ShowWriter::addFont(const std::string& name, const std::vector<uint8_t>& fontFile, int32_t pixelHeight)
{
    add(Rend::makeFontResource(name, fontFile, pixelHeight), kFontOrder);
}

void ShowWriter::addProgram(const std::string& name, const std::string& text)
{
    add(Rend::makeGLSLResource(name, Rend::parseGLSLText(text)), kProgramOrder);
}

void ShowWriter::addInternalTexture(const std::string& name, int32_t width, int32_t height)
{
    internalTextures_.push_back({name, width, height});
}

void ShowWriter::addShader(const Core::Ref<Rend::Shader>& shader)
{
    shaders_.push_back(shader);
}

// The Image2D made here gets a name and no pixels.
Core::Ref<Rend::TextureImage> ShowWriter::imageTexture(const std::string& imageName)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->setName(imageName);
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    return texture;
}

void ShowWriter::addRendererResource()
{
    // makeRendResource() takes no arguments and draws on these singletons, so they are emptied
    // first; otherwise entries left from an earlier show in the same process would be written too.
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    for (const std::string& name : imageNames_)
        Rend::TextureLibrary::instance().addTexture(imageTexture(name));
    for (const InternalTextureDesc& desc : internalTextures_) {
        Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
        texture->setName(desc.name);
        texture->setSize(desc.width, desc.height, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(texture);
    }
    // The gathered lists are not cleared, so a second call would add another renderer resource
    // with everything gathered up to then.
    for (const Core::Ref<Rend::Shader>& shader : shaders_)
        Rend::ShaderLibrary::instance().addShader(shader);
    add(Rend::makeRendResource(), Rend::RendResource::kLoadOrder);
}

void ShowWriter::addMusic(const std::string& name, const std::vector<uint8_t>& encoded)
{
    addBytes(name, encoded, kMusicOrder);
}

void ShowWriter::addMesh(const std::string& name, const std::vector<uint8_t>& bytes, int32_t flags)
{
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource);
    resource->setName(name);
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Set before loadMesh(), which prepares the mesh by these flags.
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
    resource->loadMesh();
    // Checked before add(), so bytes that give no mesh leave the container as it was.
    if (!resource->getMesh())
        throw std::runtime_error("not a mesh: " + name);
    add(resource, SG::MeshResource::kLoadOrder);
}

void ShowWriter::addBytes(const std::string& name, const std::vector<uint8_t>& bytes, int32_t order)
{
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName(name);
    // An empty vector's data() may be null, so setData() is skipped and the resource is stored
    // with its name and order alone.
    if (!bytes.empty())
        resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    add(resource, order);
}

// Every other method that stores a resource ends here, so each one has its load order before it
// enters the container.
void ShowWriter::add(const Core::Ref<Core::Resource>& resource, int32_t order)
{
    resource->setOrder(order);
    container_->add(resource);
}

void ShowWriter::save(const std::string& fileName)
{
    container_->save(fileName);
}

} // namespace Show
