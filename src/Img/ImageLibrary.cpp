/*
 * Turns resources into images and keeps them in one list, images_, which lookups scan in order.
 * The 1D, 2D and 3D calls go through loadFromResource(), which picks a loader by name, runs it and
 * stores the result. Cube maps are instead put together from images already in the list, so the
 * six faces must be loaded or added before the text that names them is read. Loading a name again
 * adds a second image, and findImage() returns the older one until it is removed.
 */
#include "Img/ImageLibrary.h"

#include "Core/stream/ClassRegistry.h"
#include "Img/ImageCubeMap.h"
#include "Img/ImageLoaderDDS.h"
#include "Img/ImageLoaderJPEG.h"
#include "Img/ImageLoaderPNG.h"
#include "Img/ImageLoaderTARGA.h"
#include "Img/ImageLoaderTIFF.h"
#include "Img/ImageResource.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Img {

namespace {

ImageLibrary* theLibrary = nullptr;

int faceIndex(const std::string& token)
{
    static const char* const tokens[ImageCubeMap::faceCount] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int i = 0; i < ImageCubeMap::faceCount; ++i)
        if (token == tokens[i])
            return i;
    throw std::runtime_error("Unknown CubeMap token: " + token);
}

// A cube map the texture upload can use: every face set, all in the cube's format.
bool isComplete(const ImageCubeMap& cube)
{
    for (int i = 0; i < ImageCubeMap::faceCount; ++i) {
        const Core::Ref<Image> face = cube.getFace(i);
        // setFace() checks the size but not the format, so mixed formats are caught only here; a
        // slot that was never filled comes back as null.
        if (!face || face->getFormat() != cube.getFormat())
            return false;
    }
    return true;
}

} // namespace

ImageLibrary& ImageLibrary::instance()
{
    if (!theLibrary)
        theLibrary = new ImageLibrary();
    return *theLibrary;
}

void ImageLibrary::destroyInstance()
{
    // References obtained from instance() dangle after this. Deleting null does nothing, so the
    // call may be repeated.
    delete theLibrary;
    theLibrary = nullptr;
}

ImageLibrary::ImageLibrary()
{
    Core::ClassRegistry::instance().registerClass(typeid(ImageResource), "ImageResource",
                                                  Core::Ref<Core::Creator>(new ImageResourceCreator()));
    loaders_.emplace_back(new ImageLoaderJPEG());
    loaders_.emplace_back(new ImageLoaderPNG());
    loaders_.emplace_back(new ImageLoaderTARGA());
    loaders_.emplace_back(new ImageLoaderTIFF());
    loaders_.emplace_back(new ImageLoaderDDS());
}

ImageLoader* ImageLibrary::findLoader(const std::string& name) const
{
    for (const auto& loader : loaders_)
        if (loader->handlesExtension(name))
            return loader.get();
    return nullptr;
}

Core::Ref<Image> ImageLibrary::loadFromResource(const Core::Ref<Core::Resource>& resource, int32_t format,
                                                LoadSlot slot)
{
    if (!resource)
        return nullptr;
    ImageLoader* loader = findLoader(resource->getName());
    if (!loader)
        return nullptr;
    // slot points to a virtual load function, so the call still reaches the override of the loader
    // found; the three public variants share this path.
    Core::Ref<Image> image = (loader->*slot)(resource, format);
    if (!image)
        return nullptr;
    images_.push_back(image);
    image->setName(resource->getName());
    return image;
}

Core::Ref<Image> ImageLibrary::load1DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return loadFromResource(resource, format, &ImageLoader::load1D);
}

Core::Ref<Image> ImageLibrary::load2DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return loadFromResource(resource, format, &ImageLoader::load2D);
}

Core::Ref<Image> ImageLibrary::load3DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return loadFromResource(resource, format, &ImageLoader::load3D);
}

Core::Ref<Image> ImageLibrary::loadCubeMapFromResource(const Core::Ref<Core::Resource>& resource)
{
    if (!resource || !resource->getData())
        return nullptr;
    const char* bytes = reinterpret_cast<const char*>(resource->getData());
    // The resource size bounds the scan, as the data may hold no zero byte at all.
    const std::string text(bytes, ::strnlen(bytes, resource->getSize())); // up to the first zero byte

    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    int count = 0;
    size_t start = 0;
    // An entry ends at the first ")" after its start, so a name must not contain one.
    size_t close = text.find(')');
    while (close != std::string::npos) {
        const std::string entry = text.substr(start, close - start + 1);
        const size_t firstQuote = entry.find('"');
        if (firstQuote == std::string::npos)
            break;
        // For posx ("sky.png") the quotes stand at offsets 6 and 14: the token is the first 6 - 2
        // = 4 characters, the name the 14 - 6 - 1 = 7 characters from offset 7. A quote at offset
        // 0 or 1 gives an empty token, because subtracting 2 would wrap around.
        const size_t lastQuote = entry.rfind('"');
        // The token is followed by exactly two characters, for instance " (".
        const std::string token = entry.substr(0, firstQuote >= 2 ? firstQuote - 2 : 0);
        const std::string name =
            lastQuote > firstQuote ? entry.substr(firstQuote + 1, lastQuote - firstQuote - 1) : std::string();
        // The lookup comes before the token check: an entry whose image is not held ends the loop
        // and leads to null, even if its token is unknown and would throw.
        const Core::Ref<Image> image = findImage(name);
        if (!image)
            break;
        cube->setFace(faceIndex(token), image);
        if (++count == ImageCubeMap::faceCount)
            break;
        // Skips the blanks between entries so that the next token starts at offset 0 of its entry,
        // as the exact comparison in faceIndex() needs.
        start = text.find_first_not_of(" \t\n\v\f\r", close + 1);
        if (start == std::string::npos)
            break;
        close = text.find(')', start);
    }
    // Six entries that name one face twice leave another empty; the upload needs all six.
    if (count != ImageCubeMap::faceCount || !isComplete(*cube))
        return nullptr;
    cube->setName(resource->getName());
    cube->setAlias(resource->getName());
    // Added last, so a text that fails or throws leaves no partial cube in the list.
    images_.push_back(cube);
    return cube;
}

Core::Ref<Image> ImageLibrary::load1D(Core::ResourceReader& reader, const std::string& name, int32_t format)
{
    const Core::Ref<Core::Resource> resource = reader.get(name);
    return resource ? load1DFromResource(resource, format) : nullptr;
}

Core::Ref<Image> ImageLibrary::load2D(Core::ResourceReader& reader, const std::string& name, int32_t format)
{
    const Core::Ref<Core::Resource> resource = reader.get(name);
    return resource ? load2DFromResource(resource, format) : nullptr;
}

Core::Ref<Image> ImageLibrary::load3D(Core::ResourceReader& reader, const std::string& name, int32_t format)
{
    const Core::Ref<Core::Resource> resource = reader.get(name);
    return resource ? load3DFromResource(resource, format) : nullptr;
}

Core::Ref<Image> ImageLibrary::loadCubeMap(Core::ResourceReader& reader, const std::string& name)
{
    const Core::Ref<Core::Resource> resource = reader.get(name);
    return resource ? loadCubeMapFromResource(resource) : nullptr;
}

Core::Ref<Image> ImageLibrary::findImage(const std::string& name) const
{
    for (const auto& image : images_)
        if (image->getName() == name || image->getAlias() == name)
            return image;
    return nullptr;
}

void ImageLibrary::addImage(const Core::Ref<Image>& image)
{
    // findImage() dereferences the entries it scans, so a null must not get in. The same image may
    // be added twice and then takes two removals.
    if (image)
        images_.push_back(image);
}

void ImageLibrary::removeImage(const Core::Ref<Image>& image)
{
    const auto it = std::find(images_.begin(), images_.end(), image);
    if (it != images_.end())
        images_.erase(it);
}

bool ImageLibrary::containsImage(const Core::Ref<Image>& image) const
{
    return std::find(images_.begin(), images_.end(), image) != images_.end();
}

} // namespace Img
