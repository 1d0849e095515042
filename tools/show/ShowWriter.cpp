#include "show/ShowWriter.h"

#include "Core/ClassRegistry.h"
#include "Img/ImageLibrary.h"
#include "Img/ImageResource.h"
#include "Math/MathRegistration.h"

namespace Show {

ShowWriter::ShowWriter()
    : container_(new Core::PPCFormat)
{
    // Objects are written under their registered class names.
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    Img::ImageLibrary::instance(); // registers the image resource
}

void ShowWriter::addImage(const std::string& name, const Picture& picture)
{
    const std::vector<uint8_t> png = encodePng(picture);
    Core::Ref<Core::Resource> image(new Img::ImageResource);
    image->setName(name);
    image->setData(png.data(), static_cast<uint32_t>(png.size()));
    add(image, kImageOrder);
}

void ShowWriter::addMusic(const std::string& name, const std::vector<uint8_t>& encoded)
{
    addBytes(name, encoded, kMusicOrder);
}

void ShowWriter::addBytes(const std::string& name, const std::vector<uint8_t>& bytes, int32_t order)
{
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName(name);
    if (!bytes.empty())
        resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    add(resource, order);
}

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
