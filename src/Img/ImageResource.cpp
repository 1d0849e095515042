/*
 * Turns a stored resource into a named image. The constructor registers the default properties,
 * and read lets the base class load the entry before looking up type, format and alias. The type
 * picks one ImageLibrary loader, and the image it returns receives the alias.
 */
#include "Img/ImageResource.h"

#include "Core/container/Property.h"
#include "Img/ImageLibrary.h"

namespace Img {

namespace {

// Shared by the constructor and by read's fallbacks, so a fresh entry and an incomplete stored one
// agree.
const char* const defaultType = "2D";
constexpr int32_t defaultFormat = 7;
const char* const defaultAlias = "alias-name";

std::string stringValue(const Core::PropertyList& list, const std::string& name, const std::string& fallback)
{
    const auto property = list.findPropertyAs<Core::StringProperty>(name);
    return property ? property->getValue() : fallback;
}

} // namespace

ImageResource::ImageResource()
{
    addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Type", defaultType)));
    addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Format", defaultFormat)));
    addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Alias", defaultAlias)));
}

void ImageResource::read(std::istream& in)
{
    // Must come first: the lookups below depend on what it loads.
    Core::Resource::read(in);
    const std::string type = stringValue(*this, "Type", defaultType);
    const std::string alias = stringValue(*this, "Alias", defaultAlias);
    const auto formatProperty = findPropertyAs<Core::IntegerProperty>("Format");
    const int32_t format = formatProperty ? formatProperty->getValue() : defaultFormat;

    ImageLibrary& library = ImageLibrary::instance();
    const Core::Ref<Core::Resource> self(this);
    Core::Ref<Image> image;
    if (type == "1D")
        image = library.load1DFromResource(self, format);
    else if (type == "2D")
        image = library.load2DFromResource(self, format);
    else if (type == "3D")
        image = library.load3DFromResource(self, format);
    else if (type == "CubeMap")
        image = library.loadCubeMapFromResource(self);
    // Null after a failed load or an unrecognised type, which is passed over without an error.
    if (image)
        image->setAlias(alias);
}

} // namespace Img
