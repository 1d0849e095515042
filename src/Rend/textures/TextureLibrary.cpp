/*
 * Keeps the textures in one ordered list, shared through a single instance made on first use.
 * Reading replaces the list, writing stores it in the same order, and createAll walks it to upload
 * whatever GL does not hold yet. Lookups are linear, by reference or by name.
 */
#include "Rend/textures/TextureLibrary.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"
#include "Rend/textures/TextureImage.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Rend {

namespace {
std::unique_ptr<TextureLibrary> library;
}

TextureLibrary& TextureLibrary::instance()
{
    if (!library)
        library.reset(new TextureLibrary);
    return *library;
}

void TextureLibrary::destroyInstance()
{
    // A later instance() call starts again with an empty library, so references to the old one
    // must not be kept.
    library.reset();
}

void TextureLibrary::init()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void TextureLibrary::read(std::istream& in)
{
    textures_.clear();
    const uint32_t count = Core::readU32(in);
    // Each texture takes at least a one-character class name with its zero and the filter.
    Core::checkCount(in, count, 6, "texture library");
    for (uint32_t i = 0; i < count; ++i) {
        Core::Ref<Texture> texture = Core::readObject<Texture>(in);
        const auto imageTexture = Core::refCast<TextureImage>(texture);
        // A texture whose image was not found is dropped, so a later write may store a smaller
        // count than was read.
        if (imageTexture && !imageTexture->getImage())
            continue;
        addTexture(texture);
    }
}

void TextureLibrary::write(std::ostream& out) const
{
    Core::writeU32(out, static_cast<uint32_t>(textures_.size()));
    for (const Core::Ref<Texture>& texture : textures_)
        Core::writeObject(out, texture);
}

void TextureLibrary::addTexture(const Core::Ref<Texture>& texture)
{
    // Keeping null out lets the loops here use each entry unchecked. Duplicates are accepted, and
    // removeTexture takes out only the first.
    if (texture)
        textures_.push_back(texture);
}

void TextureLibrary::removeTexture(const Core::Ref<Texture>& texture)
{
    const auto found = std::find(textures_.begin(), textures_.end(), texture);
    if (found != textures_.end())
        textures_.erase(found);
}

bool TextureLibrary::containsTexture(const Core::Ref<Texture>& texture) const
{
    return std::find(textures_.begin(), textures_.end(), texture) != textures_.end();
}

void TextureLibrary::createAll(Core::ProgressCallback* progress)
{
    for (size_t i = 0; i < textures_.size(); ++i) {
        // A show may hold a picture it never binds: one the driver cannot make is left for its
        // first bind, which reports the same error.
        if (!textures_[i]->hasLiveTexture()) {
            // Only runtime errors are passed over; other exceptions still end the loop.
            try {
                textures_[i]->create();
            } catch (const std::runtime_error&) {
            }
        }
        // Reported for failed and already live textures too: four entries give 0.25, 0.5, 0.75 and
        // 1.
        if (progress)
            progress->progress(static_cast<float>(double(i + 1) / double(textures_.size())));
    }
}

Core::Ref<Texture> TextureLibrary::findTexture(const std::string& name) const
{
    // When several textures answer to the name, the earliest in the list wins.
    for (const Core::Ref<Texture>& texture : textures_)
        if (texture->hasName(name))
            return texture;
    return nullptr;
}

} // namespace Rend
