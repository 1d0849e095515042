// TextureLibrary: the process-wide list of the renderer's textures, found by name (each
// texture decides what names it answers to). Filled from the renderer resource and written
// back to it: a u32 count, then each texture as a framed object. Makes GL textures only
// when asked to make them all (createAll).
#pragma once

#include "Core/Ref.h"
#include "Core/container/ProgressCallback.h"
#include "Rend/textures/Texture.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace Rend {

class TextureLibrary {
public:
    static TextureLibrary& instance(); // created on first call
    static void destroyInstance();     // a later instance() makes a new, empty library
    void init();                       // GL unpack alignment 1, which the uploads rely on

    // Replaces the whole content. Image textures whose image was not found are dropped.
    // Throws std::runtime_error for a count the stream cannot hold and for an object that is
    // not a texture; what was read before stays.
    void read(std::istream& in);
    void write(std::ostream& out) const;

    void addTexture(const Core::Ref<Texture>& texture); // no duplicate test; null is ignored
    void removeTexture(const Core::Ref<Texture>& texture);
    bool containsTexture(const Core::Ref<Texture>& texture) const;
    Core::Ref<Texture> findTexture(const std::string& name) const; // first match; null if none

    const std::vector<Core::Ref<Texture>>& getTextures() const { return textures_; }

    // Makes the GL texture of every texture that has none, as its first bind would: image
    // textures upload their pixels and mip levels, internal and depth textures are defined
    // at their size. Their memory is on the account already. Tells `progress` the fraction
    // of the textures done after each. A texture whose create throws std::runtime_error (one
    // the driver cannot make) is left without one: its first bind throws that error. Leaves
    // the GL state as it found it.
    void createAll(Core::ProgressCallback* progress = nullptr);

private:
    TextureLibrary() = default;
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    std::vector<Core::Ref<Texture>> textures_;
};

} // namespace Rend
