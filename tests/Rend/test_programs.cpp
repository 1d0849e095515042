// GLSL programs in a real GL context: loading from a resource, the time uniform, samplers
// bound by name, references to another program's shader, driver logs, bad texts, and the
// renderer's program list.
#include "Rend/GLTest.h"
#include "Rend/TexturedQuad.h"

#include "Core/container/Resource.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/TextureImage.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using RendTest::GLTest;
using RendTest::Pixel;

// Vertex section used by most of these tests. It copies gl_Vertex straight to clip space, so no
// matrix state affects where the quad lands. The first line is the section marker the loader looks
// for, and callers append their "#fragmentprogram" section directly after the final newline.
const char* const kVertex = "#vertexprogram\n"
                            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";

// Wraps a text in an in-memory resource, as if it had been read from a container. The size leaves
// out the terminating null, so an empty text becomes a resource of zero bytes.
Core::Ref<Core::Resource> resource(const std::string& name, const std::string& text)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName(name);
    r->setData(text.data(), static_cast<uint32_t>(text.size()));
    return r;
}

class Programs : public GLTest {
protected:
    // A skip raised here keeps the test body from running, but TearDown still runs and must cope
    // with an empty program list.
    void SetUp() override
    {
        GLTest::SetUp();
        if (!Rend::GLSLProgram::isSupported())
            GTEST_SKIP() << "no ARB shader objects";
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT never reaches its own unbind calls, so the bound
        // program and textures are released here before the programs leave the renderer's list.
        if (renderer().getCurrentProgram())
            renderer().unbindProgram(renderer().getCurrentProgram());
        renderer().unbindAllTextures();
        for (const auto& program : added)
            renderer().removeProgram(program);
    }

    // Loads a program and enters it in the renderer's list, where references from later texts can
    // find it by name. If loading throws, neither the renderer's list nor the fixture's has been
    // touched.
    Core::Ref<Rend::GLSLProgram> load(const std::string& name, const std::string& text)
    {
        Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
        program->setName(name);
        program->loadFromResource(resource(name, text));
        renderer().addProgram(program);
        added.push_back(program);
        return program;
    }

    // Programs for TearDown to take out of the renderer. The entries also keep the programs alive,
    // so a test that checks when GL objects die has to erase its entry here too.
    std::vector<Core::Ref<Rend::Program>> added;
};

TEST_F(Programs, DrawsTheColourItsFragmentSectionComputesFromTheTimeUniform)
{
    Core::Ref<Rend::GLSLProgram> program =
        load("timed", std::string(kVertex) + "#fragmentprogram\n"
                                             "uniform float time;\n"
                                             "void main() { gl_FragColor = vec4(fract(time), 0.5, 0.25, 1.0); }\n");
    ASSERT_NE(program->getHandle(), 0u);
    // Zero is a valid uniform location; only -1 means that the name was not found.
    EXPECT_GE(program->findUniform("time"), 0);

    // The timer is read once after the delay and not updated again before drawing, so the shader
    // gets the same time as the expectation below. About 0.3 seconds gives a red of roughly 0.3 *
    // 255 = 76.
    renderer().resetTimer();
    SDL_Delay(300);
    renderer().updateTimer();
    const double time = renderer().getTime();
    ASSERT_GT(time, 0.2);

    glClear(GL_COLOR_BUFFER_BIT);
    renderer().bindProgram(program);
    // The bit with value 4 is set while a program is bound and cleared by the unbind below.
    EXPECT_EQ(renderer().getProgramFlags() & 4, 4);
    GLhandleARB current = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    EXPECT_EQ(current, program->getHandle());
    RendTest::drawViewportQuad();
    renderer().unbindProgram(program);
    EXPECT_EQ(renderer().getProgramFlags() & 4, 0);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);

    const Pixel p = readPixel(320, 240);
    // fmod repeats the shader's fract on the CPU side. The tolerances absorb rounding to eight
    // bits: 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75.
    EXPECT_NEAR(p[0], std::fmod(time, 1.0) * 255.0, 2.0);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 64, 1);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(Programs, SamplersGetUnitsInOrderAndTexturesBindBySamplerName)
{
    Core::Ref<Rend::GLSLProgram> program =
        load("two samplers", std::string(kVertex) +
                                 "#fragmentprogram\n"
                                 "uniform sampler2D Texture0;\n"
                                 "uniform sampler2D Texture1;\n"
                                 "void main() { gl_FragColor = texture2D(Texture0, gl_TexCoord[0].xy)\n"
                                 "                           + texture2D(Texture1, gl_TexCoord[0].xy); }\n");
    // Which sampler gets which unit depends on the order the driver lists them in, so only the
    // pair is checked: one has unit 0, the other unit 1.
    const int unit0 = program->findSamplerUnit("Texture0");
    const int unit1 = program->findSamplerUnit("Texture1");
    EXPECT_EQ(std::min(unit0, unit1), 0);
    EXPECT_EQ(std::max(unit0, unit1), 1);
    EXPECT_EQ(program->findSamplerUnit("Texture2"), -1);
    EXPECT_EQ(program->findUniform("Texture0"), -1) << "samplers are not float uniforms";

    // Makes a texture of a single texel, so every texture coordinate samples the same colour and
    // the expected sum is exact.
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        Core::Ref<Img::Image2D> image(new Img::Image2D);
        image->create(1, 1, Img::RGB);
        const uint8_t rgb[] = {r, g, b};
        std::memcpy(image->getData(), rgb, 3);
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(image);
        return texture;
    };
    // The calls below pass a sampler name but no program, so the program that knows these names
    // has to be bound first.
    renderer().bindProgram(program);
    renderer().bindTextureBySampler("Texture0", solid(200, 0, 0));
    renderer().bindTextureBySampler("Texture1", solid(0, 0, 100));
    // A name the program lacks must leave the units untouched. Had the green texture been bound,
    // it would show up on unit 2 or in the pixel read below.
    renderer().bindTextureBySampler("NoSuchSampler", solid(0, 255, 0));
    EXPECT_TRUE(renderer().getBoundTexture(unit0));
    EXPECT_TRUE(renderer().getBoundTexture(unit1));
    EXPECT_FALSE(renderer().getBoundTexture(2));
    RendTest::drawViewportQuad();
    renderer().unbindTextureBySampler("Texture1");
    EXPECT_FALSE(renderer().getBoundTexture(unit1));
    renderer().unbindProgram(program);

    // The shader adds both texels: (200, 0, 0) and (0, 0, 100) give (200, 0, 100). RGB textures
    // sample with alpha 1, and the sum of 2 is clamped to 255.
    EXPECT_EQ(readPixel(320, 240), (Pixel{200, 0, 100, 255}));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(Programs, SamplersOfDifferentKindsValidateOnTheirOwnUnits)
{
    // GL does not accept a program whose samplers of different types share one unit, and sampler
    // uniforms start out at unit 0. The units must therefore be assigned before the program is
    // validated. Both samplers are used in main, since the linker may drop unused ones.
    Core::Ref<Rend::GLSLProgram> program =
        load("mixed", std::string(kVertex) + "#fragmentprogram\n"
                                             "uniform sampler2D picture;\n"
                                             "uniform samplerCube sky;\n"
                                             "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].xy)\n"
                                             "                           + textureCube(sky, vec3(1.0)); }\n");
    EXPECT_NE(program->getHandle(), 0u);
    EXPECT_NE(program->findSamplerUnit("picture"), program->findSamplerUnit("sky"));
}

TEST_F(Programs, ReferenceTakesOverTheOtherProgramsShaderObject)
{
    Core::Ref<Rend::GLSLProgram> base =
        load("Base", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    // The name in parentheses stands in for a vertex section and is looked up among the loaded
    // programs, so "Base" has to be loaded first. The space before the name is not part of it.
    Core::Ref<Rend::GLSLProgram> derived =
        load("Derived", "#vertexprogram( Base)\n#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    ASSERT_NE(derived->getHandle(), 0u);
    EXPECT_EQ(derived->getVertexShader(), base->getVertexShader());
    EXPECT_NE(derived->getFragmentShader(), base->getFragmentShader());
    // The shader came by reference, so the derived program has no vertex text of its own.
    EXPECT_TRUE(derived->getVertexSource().empty());

    // The shared shader outlives the program it came from and goes with its last holder.
    const GLuint shared = base->getVertexShader();
    // Three references keep the base program alive: the renderer's list, the fixture's list, where
    // it is the first entry, and the local variable. All three have to go before the shader's
    // survival proves anything.
    renderer().removeProgram(base);
    added.erase(added.begin());
    base = nullptr;
    EXPECT_TRUE(glIsShader(shared));
    glClear(GL_COLOR_BUFFER_BIT);
    renderer().bindProgram(derived);
    RendTest::drawViewportQuad();
    renderer().unbindProgram(derived);
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 255, 0, 255}));

    // The handle is copied while the program still exists, because the last check asks GL about it
    // after the program is gone.
    const GLuint handle = derived->getHandle();
    renderer().removeProgram(derived);
    added.clear();
    derived = nullptr;
    EXPECT_FALSE(glIsShader(shared));
    EXPECT_FALSE(glIsProgram(handle));
}

TEST_F(Programs, ProgramWithSourcesButNoObjectCompilesOnItsFirstBind)
{
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    program->setName("lazy");
    // Setting the source directly takes plain GLSL without the marker line. sizeof counts the 14
    // characters of the marker plus its terminating null, 15 in all, which is exactly the marker
    // plus its newline, so the text starts at "void main".
    program->setVertexSource(std::string(kVertex).substr(sizeof "#vertexprogram"));
    // The shader turns the uniform into a visible choice: full blue, 255, when time is above zero
    // and half blue, about 128, when it was left at its initial zero.
    program->setFragmentSource("uniform float time;\n"
                               "void main() { gl_FragColor = vec4(0.0, 0.0, time > 0.0 ? 1.0 : 0.5, 1.0); }\n");
    EXPECT_EQ(program->getHandle(), 0u);
    EXPECT_EQ(program->findUniform("time"), -1) << "nothing known before compiling";
    renderer().resetTimer();
    // Without a delay the time could still be zero, and the pixel could not tell a set uniform
    // from an unset one.
    SDL_Delay(10);
    renderer().updateTimer();

    glClear(GL_COLOR_BUFFER_BIT);
    // This program is not in the renderer's list; binding compiles it from its two sources and
    // then passes the time to the fresh object.
    renderer().bindProgram(program);
    EXPECT_NE(program->getHandle(), 0u);
    EXPECT_GE(program->findUniform("time"), 0);
    RendTest::drawViewportQuad();
    renderer().unbindProgram(program);
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 0, 255, 255})) << "the time uniform was set after compiling";
}

TEST_F(Programs, CombineJoinsOneProgramsVertexShaderWithAnothersFragmentShader)
{
    Core::Ref<Rend::GLSLProgram> red =
        load("red", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    Core::Ref<Rend::GLSLProgram> shifted =
        load("shifted", "#vertexprogram\nvoid main() { gl_Position = gl_Vertex + vec4(1.0, 0.0, 0.0, 0.0); }\n"
                        "#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    // The first argument supplies the vertex shader and the second the fragment shader. Both
    // shader objects are shared with their programs, not compiled again, as the equal handles
    // below show.
    Core::Ref<Rend::GLSLProgram> combined = Rend::GLSLProgram::combine(shifted, red);
    ASSERT_TRUE(combined);
    EXPECT_NE(combined->getHandle(), 0u);
    EXPECT_EQ(combined->getVertexShader(), shifted->getVertexShader());
    EXPECT_EQ(combined->getFragmentShader(), red->getFragmentShader());
    // A missing partner gives a null reference rather than an exception.
    EXPECT_FALSE(Rend::GLSLProgram::combine(red, nullptr));

    // The quad moved right by half the window, in the red of the other program.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer().bindProgram(combined);
    RendTest::drawViewportQuad();
    renderer().unbindProgram(combined);
    // The shifted quad covers the right half, where x = 480 lies; x = 160 is in the uncovered left
    // half and keeps the clear colour.
    EXPECT_EQ(readPixel(480, 240), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(160, 240), (Pixel{0, 0, 0, 255}));
}

TEST_F(Programs, ReferenceToAProgramNotLoadedFails)
{
    // The exception leaves load() before the program is added anywhere, so TearDown has nothing to
    // remove.
    EXPECT_THROW(load("Orphan", "#vertexprogram( Missing)\n#fragmentprogram\nvoid main() {}\n"), std::runtime_error);
}

TEST_F(Programs, SyntaxErrorFailsWithTheDriversLog)
{
    // The program is created here and not through load(), because its handles are examined after
    // the failure.
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    try {
        // The semicolon after vec4(1.0) is left out on purpose; the vertex section is valid, so
        // only the fragment shader may be reported.
        program->loadFromResource(resource("broken", std::string(kVertex) +
                                                         "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0) }\n"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(message.rfind("GLSL LOG:\n", 0), 0u) << message;
        const size_t fragment = message.find("\nFragment Shader:\n\t");
        ASSERT_NE(fragment, std::string::npos) << message;
        // The heading is 19 characters long, so a size above fragment + 20 means that at least two
        // characters of log follow it.
        EXPECT_GT(message.size(), fragment + 20) << "the driver's log follows";
        EXPECT_EQ(message.find("\nVertex Shader:\n\t"), std::string::npos) << "the vertex shader compiled cleanly";
    }
    EXPECT_EQ(program->getHandle(), 0u);
    EXPECT_EQ(program->getVertexShader(), 0u) << "nothing kept from the failed compile";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(Programs, MalformedTextFailsBeforeAnythingIsCompiled)
{
    // In turn: no sections at all, no fragment section, a vertex section without a body, and a
    // reference whose parenthesis is not closed.
    for (const char* text : {"", "#vertexprogram\nvoid main() {}", "#vertexprogram\n#fragmentprogram\nvoid main() {}",
                             "#vertexprogram( Base\n#fragmentprogram\nvoid main() {}"}) {
        Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
        try {
            program->loadFromResource(resource("bad.glsl", text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::runtime_error& e) {
            // The message is checked as well as the type, since a compile failure is also a
            // runtime_error; this one must come from the parser and name the resource.
            EXPECT_EQ(std::string(e.what()).rfind("Malformed GLSL shader.\n", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("'bad.glsl'"), std::string::npos) << e.what();
        }
        EXPECT_EQ(program->getHandle(), 0u);
    }
}

TEST_F(Programs, UnknownUniformNamesAreIgnored)
{
    Core::Ref<Rend::GLSLProgram> program =
        load("plain", std::string(kVertex) + "#fragmentprogram\nuniform vec3 tint;\n"
                                             "void main() { gl_FragColor = vec4(tint, 1.0); }\n");
    // GL writes uniforms to the program in use, so the program is bound before any of them is set.
    renderer().bindProgram(program);
    program->setUniform1f("missing", 1.0f);
    program->setUniform4f("missing", 1, 2, 3, 4);
    // An unset vec3 uniform is zero and would draw black, so the green pixel shows that this call
    // still worked after the two ignored ones.
    program->setUniform3f("tint", 0, 1, 0);
    EXPECT_EQ(program->findAttribute("missing"), -1);
    glClear(GL_COLOR_BUFFER_BIT);
    RendTest::drawViewportQuad();
    renderer().unbindProgram(program);
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(Programs, ListFindsTheFirstOfAName)
{
    // Both programs are accepted under one name. The later one stays hidden until the earlier one
    // is removed.
    Core::Ref<Rend::GLSLProgram> first =
        load("same", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    Core::Ref<Rend::GLSLProgram> second =
        load("same", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.5); }\n");
    EXPECT_EQ(renderer().findProgram("same"), Core::Ref<Rend::Program>(first));
    renderer().removeProgram(first);
    EXPECT_EQ(renderer().findProgram("same"), Core::Ref<Rend::Program>(second));
    EXPECT_FALSE(renderer().findProgram("absent"));
}

TEST_F(Programs, UnbindClearsTheCurrentProgramEvenWhenGivenAnother)
{
    Core::Ref<Rend::GLSLProgram> a =
        load("a", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    Core::Ref<Rend::GLSLProgram> b =
        load("b", std::string(kVertex) + "#fragmentprogram\nvoid main() { gl_FragColor = vec4(0.5); }\n");
    renderer().bindProgram(a);
    // The argument is not compared with the current program: passing b still unbinds a.
    renderer().unbindProgram(b);
    EXPECT_FALSE(renderer().getCurrentProgram());
    EXPECT_EQ(renderer().getProgramFlags() & 4, 0);
}

} // namespace
