// ShowWriter: gathers the resources of a show into one container and saves it as
// "demo.ppc" or gzip'd "demo.ppz" with the project's own writers. Resources are stored in
// load order (images, fonts, programs, music, the renderer resource, the track last) so
// every name is known before a resource that refers to it. Knows nothing of what a show
// shows.
#pragma once

#include "Core/container/PPCFormat.h"
#include "Core/Ref.h"
#include "Rend/programs/Shader.h"
#include "Rend/textures/TextureImage.h"
#include "show/Images.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Show {

// Load orders of the kinds of resource; "renderer.rend" (100) and the track (100000) come
// after all of them.
enum LoadOrder : int32_t {
    kImageOrder = 0,
    kFontOrder = 10,
    kProgramOrder = 20,
    kMusicOrder = 40,
};

class ShowWriter {
public:
    ShowWriter(); // registers the classes the writers need

    // The image loads as RGB, its alpha read as 1, unless its alpha is kept (a dissolve's
    // pattern, say).
    enum class ImageAlpha { Dropped, Kept };
    void addImage(const std::string& name, const Picture& picture, ImageAlpha alpha = ImageAlpha::Dropped); // name ends in ".png"
    void addFont(const std::string& name, const std::vector<uint8_t>& fontFile, int32_t pixelHeight);
    // A GLSL program text ("#vertexprogram" and "#fragmentprogram" sections) under the name
    // effects look it up by; throws std::runtime_error for a malformed text.
    void addProgram(const std::string& name, const std::string& text);
    // An empty RGBA texture that effects copy the frame buffer into, for the renderer resource.
    void addInternalTexture(const std::string& name, int32_t width, int32_t height);
    // A shader for "renderer.rend"; its texture states may name images added to the show
    // (see imageTexture).
    void addShader(const Core::Ref<Rend::Shader>& shader);
    // "renderer.rend" with one texture per image added so far (found by the image's name),
    // the internal textures and the shaders. It empties the process's texture and shader
    // libraries, which it is written from.
    void addRendererResource();
    // A texture that stands for an image of the show: only the image's name is written, and
    // the player finds the image by it.
    static Core::Ref<Rend::TextureImage> imageTexture(const std::string& imageName);
    void addMusic(const std::string& name, const std::vector<uint8_t>& encoded);
    // A mesh file (".msh" or ".lwo" in the name) prepared as `flags` asks (the mesh resource's
    // "Flags"). The mesh is made here too, so the stored "Flags" are those it ends with;
    // throws std::runtime_error for bytes no mesh reader accepts.
    void addMesh(const std::string& name, const std::vector<uint8_t>& bytes, int32_t flags);
    void addBytes(const std::string& name, const std::vector<uint8_t>& bytes, int32_t order); // a plain resource
    void add(const Core::Ref<Core::Resource>& resource, int32_t order);

    Core::PPCFormat& container() { return *container_; }
    void save(const std::string& fileName); // ".ppz" anywhere in the name: gzip

private:
    Core::Ref<Core::PPCFormat> container_;
    struct InternalTextureDesc {
        std::string name;
        int32_t width, height;
    };

    std::vector<std::string> imageNames_;
    std::vector<InternalTextureDesc> internalTextures_;
    std::vector<Core::Ref<Rend::Shader>> shaders_;
};

} // namespace Show
