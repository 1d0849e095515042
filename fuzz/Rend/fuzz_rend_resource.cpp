// Feeds arbitrary bytes to the object stream with the renderer's classes registered: a
// "renderer.rend" frame (header, texture library, shader library), shaders, the twelve state
// kinds and texture environments; or, after a different first byte, to the container reader,
// whose entries are renderer and image resources. Runs without a GL context or renderer, which these reads
// never need: texture and program names only resolve through the libraries (program states
// find no renderer and stay empty; render-target textures make nothing). Font and GLSL
// resources are left unregistered, because reading them builds GL objects.
// Any exception other than std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "RendBudgetSeeds.h"
#include "StoneImage.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/container/PPCFormat.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/states/AlphaState.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/states/DitherState.h"
#include "Rend/states/FogState.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/states/LogicOpState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/PolygonState.h"
#include "Rend/states/ProgramState.h"
#include "Rend/RendRegistration.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/states/StencilState.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "Rend/states/TextureState.h"
#include "Rend/states/ZBufferState.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string framed(const Core::Ref<Core::Streamable>& object)
{
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, object);
    return out.str();
}

using FuzzSeeds::writeSeed;

// The first input byte: what reads the rest.
constexpr char kObjects = 0;
constexpr char kContainer = 1;

// A shader with one state of every kind, fields away from their defaults.
Core::Ref<Rend::Shader> everyKind(const Core::Ref<Rend::Texture>& texture)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader("every kind"));
    Core::Ref<Rend::AlphaState> alpha(new Rend::AlphaState);
    alpha->setFunction(2);
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setSeparate(true);
    Core::Ref<Rend::TextureState> textureState(new Rend::TextureState);
    textureState->setEnabled(true);
    textureState->setSamplerName("Texture0");
    textureState->setTexture(texture);
    textureState->getTextureEnv()->setMode(5);
    textureState->getTextureEnv()->setGeneration(3);
    Core::Ref<Rend::ProgramState> program(new Rend::ProgramState);
    program->setEnabled(true);
    for (const Core::Ref<Rend::State>& state :
         {Core::Ref<Rend::State>(alpha), Core::Ref<Rend::State>(blend), Core::Ref<Rend::State>(new Rend::CullState),
          Core::Ref<Rend::State>(new Rend::DitherState), Core::Ref<Rend::State>(new Rend::FogState),
          Core::Ref<Rend::State>(new Rend::LogicOpState), Core::Ref<Rend::State>(new Rend::MaterialState),
          Core::Ref<Rend::State>(new Rend::PolygonState), Core::Ref<Rend::State>(new Rend::StencilState),
          Core::Ref<Rend::State>(textureState), Core::Ref<Rend::State>(new Rend::ZBufferState),
          Core::Ref<Rend::State>(program)})
        shader->addState(state);
    return shader;
}

void writeSeeds(const std::string& folder)
{
    Core::Ref<Rend::InternalTexture> noise(new Rend::InternalTexture);
    noise->setName("noise");
    noise->setSize(64, 64, Img::RGB);
    Core::Ref<Rend::TextureImage> stone(new Rend::TextureImage);
    stone->setImage(Img::ImageLibrary::instance().findImage("stone.png"));
    Rend::TextureLibrary::instance().addTexture(noise);
    Rend::TextureLibrary::instance().addTexture(stone);
    const Core::Ref<Rend::Shader> shader = everyKind(noise);
    Rend::ShaderLibrary::instance().addShader(shader);
    Rend::ShaderLibrary::instance().addShader(Core::Ref<Rend::Shader>(new Rend::Shader("empty")));

    writeSeed(folder, "rend_resource", kObjects, framed(Rend::makeRendResource()));
    writeSeed(folder, "shader", kObjects, framed(shader));
    writeSeed(folder, "texture_env", kObjects, framed(Core::Ref<Core::Streamable>(new Rend::TextureEnv)));
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(Rend::makeRendResource());
    std::ostringstream out;
    container->write(out);
    writeSeed(folder, "container", kContainer, out.str());
    FuzzSeeds::writeLargestFieldSeeds(folder, "container", kContainer, out.str(), 6, 120);
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    RendBudgetSeeds::write(folder, kObjects);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerCoreClasses();
    Rend::registerClasses();
    // Reading these builds fonts and compiles programs: they need a GL context.
    registry.registerClass(typeid(void), "FontResource", nullptr);
    registry.registerClass(typeid(void), "GLSLResource", nullptr);

    addStoneImage();
    FuzzSeeds::writeIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    Img::ImageLibrary& images = Img::ImageLibrary::instance();
    const size_t kept = images.getImages().size();
    try {
        if (data[0] % 2 == kContainer)
            Core::Ref<Core::PPCFormat>(new Core::PPCFormat)->read(in);
        else
            Core::ClassRegistry::instance().readObject(in);
    } catch (const std::runtime_error&) {
    }
    while (images.getImages().size() > kept) // image resources in the input add images
        images.removeImage(images.getImages().back());
    return 0;
}
