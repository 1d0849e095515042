// ImageLibrary: the one owner of every image the show uses. Picks a loader by the
// extension of a resource's name, names and keeps every image it builds, finds images by
// name or alias, and builds cube maps from a text that names six images it holds.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Core/container/ResourceReader.h"
#include "Img/Image.h"
#include "Img/ImageLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace Img {

class ImageLibrary {
public:
    static ImageLibrary& instance(); // created on first call
    static void destroyInstance();   // a later instance() makes a new library
    void init() {}                   // nothing to do; kept for the application's start-up order

    // Null when no loader claims the name's extension or the claiming loader builds no
    // image (no other loader is tried). A built image is named after the resource and kept.
    Core::Ref<Image> load1DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format);
    Core::Ref<Image> load2DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format);
    Core::Ref<Image> load3DFromResource(const Core::Ref<Core::Resource>& resource, int32_t format);

    // The resource's data is a text of six entries `token  "name")`, tokens posx, negx, posy,
    // negy, posz, negz, naming images this library holds. Null when fewer than six entries
    // can be used, or when the six leave a face empty or mix pixel formats. Throws
    // std::runtime_error for an unknown token and for faces the cube map refuses.
    Core::Ref<Image> loadCubeMapFromResource(const Core::Ref<Core::Resource>& resource);

    // The same, for the resource of that name in a container (null when it is absent).
    Core::Ref<Image> load1D(Core::ResourceReader& reader, const std::string& name, int32_t format);
    Core::Ref<Image> load2D(Core::ResourceReader& reader, const std::string& name, int32_t format);
    Core::Ref<Image> load3D(Core::ResourceReader& reader, const std::string& name, int32_t format);
    Core::Ref<Image> loadCubeMap(Core::ResourceReader& reader, const std::string& name);

    // The first image, in the order made, whose name or alias equals `name`; null if none.
    Core::Ref<Image> findImage(const std::string& name) const;
    void addImage(const Core::Ref<Image>& image);
    void removeImage(const Core::Ref<Image>& image); // the first entry holding it
    bool containsImage(const Core::Ref<Image>& image) const;

    const std::vector<Core::Ref<Image>>& getImages() const { return images_; }
    const std::vector<std::unique_ptr<ImageLoader>>& getLoaders() const { return loaders_; }

private:
    ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    ImageLoader* findLoader(const std::string& name) const;
    using LoadSlot = Core::Ref<Image> (ImageLoader::*)(const Core::Ref<Core::Resource>&, int32_t);
    Core::Ref<Image> loadFromResource(const Core::Ref<Core::Resource>& resource, int32_t format, LoadSlot slot);

    std::vector<Core::Ref<Image>> images_;
    std::vector<std::unique_ptr<ImageLoader>> loaders_; // consulted in order
};

} // namespace Img
