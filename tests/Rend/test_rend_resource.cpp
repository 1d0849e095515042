// Texture and program states, shaders holding them, the class registration and the renderer
// resource "renderer.rend", all as streams; no GL context (nothing here creates GL objects).
#include "DynamicType.h"
#include "Core/stream/Stream.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/NoWindowRenderer.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/states/ProgramState.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/StateFixtures.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "Rend/states/TextureState.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

namespace {

using namespace RendTest;
using Core::Ref;

// Registry, an image, a texture of each kind the library keeps by name and a program in the
// renderer's list: what a renderer resource refers to.
class RendStreams : public testing::Test {
protected:
    void SetUp() override
    {
        // The readers and writers below go through the class registry, so it is filled before any
        // test writes a stream.
        registerAllClasses();
        Ref<Img::Image2D> image(new Img::Image2D);
        image->create(2, 2, Img::RGB);
        // The texture made from this image gets no name of its own; the library finds it under the
        // image's name or its alias.
        image->setName("stone.png");
        image->setAlias("stone");
        Img::ImageLibrary::instance().addImage(image);

        Ref<Rend::TextureImage> stone(new Rend::TextureImage);
        stone->setImage(image);
        Ref<Rend::InternalTexture> noise(new Rend::InternalTexture);
        noise->setName("noise");
        noise->setSize(64, 32, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(stone);
        Rend::TextureLibrary::instance().addTexture(noise);

        // The program is never given sources or loaded, so no GL object is made. Its name is all
        // that a stream refers to.
        glow = Ref<Rend::Program>(new Rend::GLSLProgram);
        glow->setName("glow");
        renderer.addProgram(glow);
    }
    // The libraries and the registry are singletons and would carry their contents into the next
    // test. Shaders go before the textures they hold, and textures before their images.
    void TearDown() override
    {
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    // Builds an enabled state whose texture is looked up in the library by name or alias, with a
    // sampler name and a wrap value that a reread copy can be compared against.
    Ref<Rend::TextureState> textureState(const std::string& textureName, int32_t unit)
    {
        Ref<Rend::TextureState> state(new Rend::TextureState);
        state->setEnabled(true);
        state->setSamplerName("Texture0");
        state->setUnit(unit);
        state->setTexture(Rend::TextureLibrary::instance().findTexture(textureName));
        state->getTextureEnv()->setWrap(0x201);
        return state;
    }
    Ref<Rend::ProgramState> programState(const Ref<Rend::Program>& program)
    {
        Ref<Rend::ProgramState> state(new Rend::ProgramState);
        state->setEnabled(true);
        state->setProgram(program);
        return state;
    }
    // Writes an object to memory and reads it back as a new one. Textures and programs are not
    // stored inside the states, so the copy has to find them again by name.
    template <class T>
    static Ref<T> reread(const Ref<T>& object)
    {
        std::istringstream in(framed(object));
        return Core::readObject<T>(in);
    }

    // As a member it exists before SetUp adds a program to it and is destroyed only after TearDown
    // has emptied the libraries.
    NoWindowRenderer renderer;
    Ref<Rend::Program> glow;
};

TEST_F(RendStreams, TextureStateFindsItsTextureByNameOrAlias)
{
    // The state was set up through the alias "stone" and the check uses the full name; both must
    // lead to the same texture object.
    const Ref<Rend::TextureState> copy = reread(textureState("stone", 3));
    EXPECT_EQ(copy->getTexture(), Rend::TextureLibrary::instance().findTexture("stone.png"));
    EXPECT_EQ(copy->getSamplerName(), "Texture0");
    EXPECT_EQ(copy->getUnit(), 3);
    EXPECT_EQ(copy->getTextureEnv()->getWrap(), 0x201);
    EXPECT_EQ(reread(textureState("noise", 0))->getTexture(), Rend::TextureLibrary::instance().findTexture("noise"));
}

TEST_F(RendStreams, TextureStateWithAnUnknownTextureIsNullAndWritesAnEmptyName)
{
    Ref<Rend::TextureState> state = textureState("noise", 1);
    std::string bytes = framed(state);
    const size_t at = bytes.find("noise");
    // The replacement has the same five letters' length, so the length stored with the string
    // stays right and only the lookup fails.
    bytes.replace(at, 5, "moose");
    std::istringstream in(bytes);
    const Ref<Rend::TextureState> copy = Core::readObject<Rend::TextureState>(in);
    EXPECT_FALSE(copy->getTexture());
    EXPECT_TRUE(copy->getTextureEnv());
    const std::string rewritten = framed(copy);
    EXPECT_EQ(rewritten.find("moose"), std::string::npos);
    // A state without a texture writes an empty name. Everything else is unchanged, so the new
    // stream is shorter by exactly the five characters of "moose".
    EXPECT_EQ(rewritten.size(), bytes.size() - 5);
}

TEST_F(RendStreams, TextureStateNeedsATextureEnvironmentInItsPlace)
{
    // Writes the fields by hand: enabled, an empty sampler name, unit 0 and the texture name. A
    // fog state then follows where the texture environment belongs. Fog is a registered class and
    // reads well by itself, so the error comes from its type.
    std::ostringstream out;
    Core::writeString(out, "TextureState");
    Core::writeByte(out, 1);
    Core::writeString(out, "");
    Core::writeI32(out, 0);
    Core::writeString(out, "noise");
    Core::ClassRegistry::instance().writeObject(out, Ref<Core::Streamable>(changedFog()));
    std::istringstream in(out.str());
    EXPECT_THROW(Core::readObject<Rend::State>(in), std::runtime_error);
}

TEST_F(RendStreams, ProgramStateFindsTheProgramInTheRenderersList)
{
    EXPECT_EQ(reread(programState(glow))->getProgram(), glow);
    // Having no program is a valid state: it survives the round trip and writes the same bytes
    // again.
    const Ref<Rend::ProgramState> none = reread(programState(nullptr));
    EXPECT_FALSE(none->getProgram());
    EXPECT_EQ(framed(none), framed(programState(nullptr)));
}

TEST_F(RendStreams, ProgramStateReadWithoutARendererHasNoProgram)
{
    // The stream is written while the renderer is still current. Only the read runs without one,
    // and the pointer is put back before the checks.
    const std::string bytes = framed(programState(glow));
    Rend::Renderer* const saved = Rend::currentRenderer;
    Rend::currentRenderer = nullptr;
    std::istringstream in(bytes);
    const Ref<Rend::ProgramState> copy = Core::readObject<Rend::ProgramState>(in);
    Rend::currentRenderer = saved;
    // With no program list to search, the reference stays null and the read still succeeds.
    EXPECT_FALSE(copy->getProgram());
}

// Reduces a shader to the type numbers of its states in order, so two orders can be compared as
// plain vectors.
std::vector<int32_t> typesOf(const Rend::Shader& shader)
{
    std::vector<int32_t> types;
    for (const auto& state : shader.getStates())
        types.push_back(state->getType());
    return types;
}

TEST_F(RendStreams, ShaderReadPutsProgramStatesFirstAndWritesThatOrder)
{
    // A stream written by hand in the order blend, texture, program, program.
    const Ref<Rend::ProgramState> a = programState(glow);
    Ref<Rend::Program> other(new Rend::GLSLProgram);
    other->setName("other");
    renderer.addProgram(other);
    const Ref<Rend::ProgramState> b = programState(other);
    std::ostringstream out;
    Core::writeString(out, "Shader");
    Core::writeString(out, "mixed");
    // The count must match the four framed states appended below, because the reader takes that
    // many objects from the stream.
    Core::writeU32(out, 4);
    out << framed(changedBlend()) << framed(textureState("noise", 0)) << framed(a) << framed(b);

    std::istringstream in(out.str());
    const Ref<Rend::Shader> shader = Core::readObject<Rend::Shader>(in);
    using S = Rend::State;
    // Each program read moves to the front. Blend and texture come first, glow makes it glow,
    // blend, texture, and other makes it other, glow, blend, texture.
    EXPECT_EQ(typesOf(*shader), (std::vector<int32_t>{S::Program, S::Program, S::Blend, S::Texture}));
    EXPECT_EQ(Core::refCast<Rend::ProgramState>(shader->getStates()[0])->getProgram(), other); // each to the front
    EXPECT_EQ(Core::refCast<Rend::ProgramState>(shader->getStates()[1])->getProgram(), glow);
    // Only types are compared, since a second read moves each program to the front again and so
    // swaps the two.
    EXPECT_EQ(typesOf(*reread(shader)), typesOf(*shader));
}

// --- class registration ---

struct Registered {
    // The name under which the class is created, and the name it must write.
    const char* name;
    // A type cannot be stored in a table, so each row carries a function that tests for it.
    std::function<bool(const Ref<Core::Streamable>&)> isIt;
};

// Googletest calls this to print a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const Registered& c, std::ostream* os) { *os << c.name; }

// Compares the exact dynamic type, so an object of a derived class does not pass as its base. A
// null object gives false before it is dereferenced.
template <class T>
std::function<bool(const Ref<Core::Streamable>&)> isA()
{
    return [](const Ref<Core::Streamable>& object) { return object && dynamicType(*object) == typeid(T); };
}

const Registered kRegistered[] = {
    {"AlphaState", isA<Rend::AlphaState>()},         {"BlendState", isA<Rend::BlendState>()},
    {"CullState", isA<Rend::CullState>()},           {"DitherState", isA<Rend::DitherState>()},
    {"FogState", isA<Rend::FogState>()},             {"LogicOpState", isA<Rend::LogicOpState>()},
    {"MaterialState", isA<Rend::MaterialState>()},   {"PolygonState", isA<Rend::PolygonState>()},
    {"ProgramState", isA<Rend::ProgramState>()},     {"StencilState", isA<Rend::StencilState>()},
    {"TextureState", isA<Rend::TextureState>()},     {"ZBufferState", isA<Rend::ZBufferState>()},
    {"Shader", isA<Rend::Shader>()},                 {"TextureEnv", isA<Rend::TextureEnv>()},
    {"DepthTexture", isA<Rend::DepthTexture>()},     {"TextureImage", isA<Rend::TextureImage>()},
    {"RendResource", isA<Rend::RendResource>()},     {"FontResource", isA<Rend::FontResource>()},
    {"GLSLResource", isA<Rend::GLSLResource>()},     {"PBufferTexture", isA<Rend::PBufferTexture>()},
    {"InternalTexture", isA<Rend::InternalTexture>()},
};

// Inherits the fixture for its filled registry; each table row becomes one test.
class Registration : public RendStreams, public testing::WithParamInterface<Registered> {};

TEST_P(Registration, NameCreatesItsClassAndTheClassWritesItsName)
{
    // Checks both directions of the registration: from the name to a new object, and from the
    // object's type back to the same name.
    const Ref<Core::Streamable> object = Core::ClassRegistry::instance().create(GetParam().name);
    EXPECT_TRUE(GetParam().isIt(object));
    EXPECT_EQ(Core::ClassRegistry::instance().className(dynamicType(*object)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Rend, Registration, testing::ValuesIn(kRegistered), caseName<Registered>);

TEST_F(RendStreams, ClassesTheRendererMakesItselfAreNotRegistered)
{
    // An unregistered name gives a null object, not an exception.
    for (const char* name : {"GLSLProgram", "Framebuffer", "Font", "State", "Texture", "Program"})
        EXPECT_FALSE(Core::ClassRegistry::instance().create(name)) << name;
}

// --- the renderer resource ---

std::string rendResourceBytes()
{
    // The resource is made without arguments from what the texture and shader libraries hold at
    // that moment, so tests fill or empty the libraries first and then call this.
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, Ref<Core::Streamable>(Rend::makeRendResource()));
    return out.str();
}

TEST_F(RendStreams, RendResourceRestoresTheTexturesAndShadersNamesResolved)
{
    Rend::ShaderLibrary::instance().addShader(
        [&] {
            Ref<Rend::Shader> s(new Rend::Shader("lit stone"));
            // The texture state is added ahead of the program state, yet after the read the
            // program is expected at index 0 and the texture at index 1.
            s->addState(textureState("stone", 0));
            s->addState(programState(glow));
            s->addState(changedMaterial());
            return s;
        }());
    Rend::ShaderLibrary::instance().addShader(Ref<Rend::Shader>(new Rend::Shader("empty")));
    // The bytes are taken before the libraries are changed, so they describe the two textures and
    // two shaders and know nothing of "stale".
    const std::string bytes = rendResourceBytes();

    // With the old textures gone, the shader's texture name can be resolved only if the textures
    // in the stream are read before the shaders. The image library stays, because the stone
    // texture needs its image.
    Rend::TextureLibrary::destroyInstance();
    Rend::ShaderLibrary::instance().addShader(Ref<Rend::Shader>(new Rend::Shader("stale"))); // emptied by the read
    std::istringstream in(bytes);
    const Ref<Rend::RendResource> resource = Core::readObject<Rend::RendResource>(in);
    EXPECT_EQ(resource->getName(), "renderer.rend");
    EXPECT_EQ(resource->getOrder(), 100);

    const auto& textures = Rend::TextureLibrary::instance().getTextures();
    ASSERT_EQ(textures.size(), 2u);
    const auto& shaders = Rend::ShaderLibrary::instance().getShaders();
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0]->getName(), "lit stone");
    EXPECT_FALSE(Rend::ShaderLibrary::instance().findShader("stale"));
    const auto texture = Core::refCast<Rend::TextureState>(shaders[0]->getStates()[1]);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getTexture(), textures[0]); // the texture read just before, not the old one
    EXPECT_EQ(Core::refCast<Rend::ProgramState>(shaders[0]->getStates()[0])->getProgram(), glow);
    // Writing the restored libraries again must give identical bytes, which catches a lost field
    // or a changed order that the single checks above do not cover.
    EXPECT_EQ(rendResourceBytes(), bytes);
}

struct BadResource {
    const char* name;
    std::function<std::string(std::string)> patch; // of a valid "renderer.rend" stream
    // Part of the expected message; the test searches for it, so the message may say more.
    const char* error;
};

void PrintTo(const BadResource& c, std::ostream* os) { *os << c.name; }

// Where the header starts: after the class name and the resource part (no properties, the
// name, a zero size).
size_t headerAt(const std::string& bytes)
{
    // The search is case-sensitive, so neither "RendResource" nor "renderer.rend", which come
    // earlier in the stream, can match.
    return bytes.find("REND");
}

// Overwrites as many bytes as it is given, counted from the header, so the stream keeps its length
// and later fields keep their places.
std::string patchAt(std::string bytes, size_t offset, const std::string& with)
{
    bytes.replace(headerAt(bytes) + offset, with.size(), with);
    return bytes;
}

// Uses the stream's own writer, so a patched count has the byte order the reader expects.
std::string u32(uint32_t v)
{
    std::ostringstream out;
    Core::writeU32(out, v);
    return out.str();
}

// Offsets from the header: magic at 0, version at 4, flags at 5, texture count at 6. The version
// 17 case with flags overwrites bytes 4 and 5 and expects the version message, so the version is
// judged first. Both oversized counts must end in an error of their library. The shader count is
// reached as the last four bytes of the stream.
const BadResource kBadResources[] = {
    {"WrongMagic", [](std::string b) { return patchAt(b, 0, "RENX"); }, "unable to read rend resource"},
    {"VersionSeventeen", [](std::string b) { return patchAt(b, 4, "\x11"); }, "unsupported rend resource version"},
    {"VersionSeventeenWithFlags", [](std::string b) { return patchAt(b, 4, "\x11\x01"); },
     "unsupported rend resource version"},
    {"FlagsOne", [](std::string b) { return patchAt(b, 5, "\x01"); }, "unsupported rend resource flags"},
    {"HeaderCut", [](std::string b) { return b.substr(0, headerAt(b) + 3); }, "rend resource header"},
    {"HostileTextureCount", [](std::string b) { return patchAt(b, 6, u32(0x7fffffff)); }, "texture library"},
    {"HostileShaderCount",
     [](std::string b) { return b.substr(0, b.size() - 4) + u32(0xfffffff0u); }, "shader library"},
    {"UnknownStateKind",
     [](std::string b) {
         // The misspelt class name is also eight letters long, so its stored length still fits and
         // the reader fails on the unknown name.
         const size_t at = b.find("FogState");
         return b.replace(at, 8, "FogStatf");
     },
     "unable to read"},
};

class RendResourceBadInput : public RendStreams, public testing::WithParamInterface<BadResource> {};

TEST_P(RendResourceBadInput, FailsWithItsMessage)
{
    Ref<Rend::Shader> fog(new Rend::Shader("fog"));
    fog->addState(changedFog());
    Rend::ShaderLibrary::instance().addShader(fog);
    Rend::ShaderLibrary::destroyInstance(); // an empty shader list, so the stream ends with its count
    // This case patches the word "FogState", which is in the stream only if the fog shader is. The
    // local reference kept the shader alive when its library was destroyed.
    if (std::string(GetParam().name) == "UnknownStateKind")
        Rend::ShaderLibrary::instance().addShader(fog);
    const std::string bytes = GetParam().patch(rendResourceBytes());
    std::istringstream in(bytes);
    try {
        Core::readObject<Rend::RendResource>(in);
        // FAIL returns from the test without throwing, so the handler below does not catch it.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, RendResourceBadInput, testing::ValuesIn(kBadResources), caseName<BadResource>);

TEST_F(RendStreams, EveryCutOfARendResourceFails)
{
    Ref<Rend::Shader> shader(new Rend::Shader("s"));
    shader->addState(textureState("noise", 2));
    shader->addState(changedStencil());
    Rend::ShaderLibrary::instance().addShader(shader);
    // The stream is built once, since the reads in the loop change the libraries it was made from.
    const std::string bytes = rendResourceBytes();
    // Tries each length from zero up to one byte short of the whole, so a cut inside the last
    // field must be noticed too.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(Core::readObject<Rend::RendResource>(in), std::runtime_error) << "kept " << keep;
    }
}

TEST_F(RendStreams, GLSLResourceReadWithoutARendererFailsClearly)
{
    // Both sections hold valid text, so the missing renderer is what makes the read fail.
    Rend::GLSLText text;
    text.vertex.text = "void main() {}";
    text.fragment.text = "void main() {}";
    const std::string bytes = framed(Rend::makeGLSLResource("early", text));
    Rend::Renderer* const saved = Rend::currentRenderer;
    Rend::currentRenderer = nullptr;
    std::istringstream in(bytes);
    EXPECT_THROW(Core::readObject<Rend::GLSLResource>(in), std::runtime_error);
    Rend::currentRenderer = saved;
}

// --- the writer ---

TEST(RendWriter, GLSLTextRoundTripsThroughTheParser)
{
    Rend::GLSLText text;
    text.vertex.text = "void main() { gl_Position = gl_Vertex; }";
    text.fragment.isReference = true;
    text.fragment.text = "blur";
    const Rend::GLSLText parsed = Rend::parseGLSLText(Rend::composeGLSLText(text));
    EXPECT_FALSE(parsed.vertex.isReference);
    // The composer ends a section body with a newline and the parser keeps it, so the text returns
    // one character longer. A reference name returns unchanged.
    EXPECT_EQ(parsed.vertex.text, text.vertex.text + "\n");
    EXPECT_TRUE(parsed.fragment.isReference);
    EXPECT_EQ(parsed.fragment.text, "blur");

    // A closing parenthesis ends the reference in the text form, so this name would be cut to
    // "bad" when parsed. The composer refuses it instead.
    text.fragment.text = "bad)name";
    EXPECT_THROW(Rend::composeGLSLText(text), std::runtime_error);
}

TEST(RendWriter, FontResourceCarriesItsHeightAndBytes)
{
    const Ref<Rend::FontResource> font = Rend::makeFontResource("Sans.ttf", {1, 2, 3}, 24);
    EXPECT_EQ(font->getName(), "Sans.ttf");
    EXPECT_EQ(font->getHeight(), 24);
    EXPECT_EQ(font->getSize(), 3u);
    // The renderer resource has order 100, so a font with order 0 comes before it in a container.
    EXPECT_EQ(font->getOrder(), 0);
}

} // namespace
