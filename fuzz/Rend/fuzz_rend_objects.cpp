// Feeds arbitrary bytes to the GLSL text splitter (first byte even) or to the texture
// library's stream reader (first byte odd). Neither touches GL: textures are only read.
// Any exception other than std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "StoneImage.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/programs/GLSLText.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using FuzzSeeds::writeSeed;

// Each seed's third argument is the selector byte that LLVMFuzzerTestOneInput takes modulo 2: 0
// sends the text to the GLSL splitter, 1 sends the stream to the texture library.
void writeSeeds(const std::string& folder)
{
    writeSeed(folder, "glsl_own", 0,
              "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n"
              "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    // Unlike the seed above, the vertex section has a name in parentheses, with a space before it,
    // and no body of its own.
    writeSeed(folder, "glsl_reference", 0, "#vertexprogram( Blur)\n#fragmentprogram\nvoid main() {}\n");

    Rend::TextureLibrary& library = Rend::TextureLibrary::instance();
    Core::Ref<Rend::InternalTexture> internal(new Rend::InternalTexture);
    internal->setName("frame");
    internal->setSize(256, 256, Img::RGBA);
    Core::Ref<Rend::DepthTexture> depth(new Rend::DepthTexture);
    depth->setName("shadow");
    depth->setSize(512, 512);
    Core::Ref<Rend::TextureImage> image(new Rend::TextureImage);
    // The lookup relies on addStoneImage having run, which LLVMFuzzerInitialize does before it
    // asks for seeds.
    image->setImage(Img::ImageLibrary::instance().findImage("stone.png"));
    library.addTexture(internal);
    library.addTexture(depth);
    library.addTexture(image);
    library.addTexture(Core::Ref<Rend::Texture>(new Rend::PBufferTexture));
    std::ostringstream stream;
    library.write(stream);
    writeSeed(folder, "texture_library", 1, stream.str());
    FuzzSeeds::writeLargestFieldSeeds(folder, "texture_library", 1, stream.str(), 0, 100);
    // Drops the four seed textures so that fuzzing does not start with them in the shared library;
    // `library` must not be used after this.
    Rend::TextureLibrary::destroyInstance();
}

} // namespace

// The order matters: the classes and the stone image have to be in place before writeSeeds uses
// them and before the first input is read.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerCoreClasses();
    registry.registerClass<Rend::InternalTexture>("InternalTexture");
    registry.registerClass<Rend::TextureImage>("TextureImage");
    registry.registerClass<Rend::DepthTexture>("DepthTexture");
    registry.registerClass<Rend::PBufferTexture>("PBufferTexture");
    addStoneImage();
    FuzzSeeds::writeIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // A one-byte input gives an empty string, so both readers also meet empty data.
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        // For example, a first byte of 6 picks the GLSL splitter and 7 the texture library.
        if (data[0] % 2 == 0) {
            Rend::parseGLSLText(bytes);
        } else {
            std::istringstream in(bytes);
            Rend::TextureLibrary::instance().read(in);
            // Reached only when the read returns without throwing, so a rejected stream is never
            // written.
            std::ostringstream out; // what was read must write back
            Rend::TextureLibrary::instance().write(out);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
