// Texture and program states bound through the renderer, and a container holding a
// renderer resource, GLSL programs and a font, written with our writers and read back into
// the libraries and the program list. All tests share one window.
#include "Core/container/PPCFormat.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/GLTest.h"
#include "Rend/IndexBatch.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/states/ProgramState.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/StateFixtures.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "Rend/states/TextureState.h"
#include "Rend/TexturedQuad.h"

#include <GL/glew.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace RendTest;
using Core::Ref;

// A font from the system's own directory. Where it is not installed, the container tests are
// skipped.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Makes a 2 by 2 texture of one colour. The texels lie three bytes apart without padding, so the
// last one fills bytes 9 to 11 of 12. The image gets no name and does not enter the image library.
Ref<Rend::TextureImage> solidTexture(uint8_t r, uint8_t g, uint8_t b)
{
    Ref<Img::Image2D> image(new Img::Image2D);
    image->create(2, 2, Img::RGB);
    for (int i = 0; i < 4; ++i) {
        const uint8_t rgb[] = {r, g, b};
        std::memcpy(image->getData() + 3 * i, rgb, 3);
    }
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    return texture;
}

// A program that shows the texture of its one sampler, on whatever unit it was given.
Rend::GLSLText samplingProgram(const std::string& sampler)
{
    // The sections hold plain GLSL; the marker lines are added when a resource is made from them.
    // The sampler's name is a parameter so that a test can tell two such programs apart.
    Rend::GLSLText text;
    text.vertex.text = "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }";
    text.fragment.text = "uniform sampler2D " + sampler + ";\n"
                         "void main() { gl_FragColor = texture2D(" + sampler + ", gl_TexCoord[0].xy); }";
    return text;
}

class StateBinding : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        registerAllClasses();
        // The mask is reset before the defaults are applied, because a group left closed by an
        // earlier test in the shared window could keep its state from being written.
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        // Reads and drops any error raised so far, so that the check at the end of a test reports
        // only that test's calls.
        glError();
    }
    void TearDown() override
    {
        // Applying the defaults also unbinds the current program, so this comes before the
        // programs are removed.
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        for (const auto& program : std::vector<Ref<Rend::Program>>(added))
            renderer().removeProgram(program);
        // Shaders hold textures and textures hold images, so the libraries are emptied from the
        // holders down. The registry goes last.
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    // Compiles through a GLSL resource, so the text passes through the composer and the parser as
    // it would from a container. The name is set and the program listed by hand, since no stream
    // is read here.
    Ref<Rend::Program> compile(const std::string& name, const Rend::GLSLText& text)
    {
        const Ref<Rend::GLSLResource> resource = Rend::makeGLSLResource(name, text);
        Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
        program->loadFromResource(Ref<Core::Resource>(resource));
        program->setName(name);
        renderer().addProgram(program);
        added.push_back(program);
        return program;
    }

    // With an empty sampler name the texture is bound by its unit number alone.
    static Ref<Rend::TextureState> textureState(const Ref<Rend::Texture>& texture, int32_t unit,
                                                const std::string& sampler = "")
    {
        Ref<Rend::TextureState> state(new Rend::TextureState);
        state->setEnabled(true);
        state->setUnit(unit);
        state->setSamplerName(sampler);
        state->setTexture(texture);
        return state;
    }
    static Ref<Rend::ProgramState> programState(const Ref<Rend::Program>& program)
    {
        Ref<Rend::ProgramState> state(new Rend::ProgramState);
        state->setEnabled(true);
        state->setProgram(program);
        return state;
    }
    // GL reports texture enables for the active unit only. The unit is selected for the query, and
    // unit 0 is made active again for the code that follows.
    static bool textureEnabledOn(int unit)
    {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        const bool on = glIsEnabled(GL_TEXTURE_2D) != 0;
        glActiveTextureARB(GL_TEXTURE0_ARB);
        return on;
    }

    // Programs made by compile(), for TearDown to remove. Programs read from a container do not
    // appear here.
    std::vector<Ref<Rend::Program>> added;
};

TEST_F(StateBinding, TextureStateBindsItsTextureOnItsUnitWithItsEnvironment)
{
    const Ref<Rend::TextureImage> texture = solidTexture(255, 0, 0);
    const Ref<Rend::TextureState> state = textureState(texture, 2);
    state->getTextureEnv()->setWrap(0x9);       // clamp on S
    state->getTextureEnv()->setGeneration(2);   // sphere map on S and T
    renderer().beginTextureState(state.get());
    EXPECT_EQ(renderer().getBoundTexture(2), Ref<Rend::Texture>(texture));
    EXPECT_TRUE(textureEnabledOn(2));
    // The helper above went back to unit 0, and both queries below look at the active unit, so
    // unit 2 is selected again.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));

    renderer().endTextureState(state.get());
    EXPECT_FALSE(renderer().getBoundTexture(2));
    // The end call may leave another unit active, so unit 2 is selected once more before its
    // enables are read.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

TEST_F(StateBinding, TextureStatesThatMustNotBindLeaveTheUnitsAlone)
{
    const Ref<Rend::TextureImage> red = solidTexture(255, 0, 0);
    // Red marks units 1 and 3 beforehand, so any state that binds or clears one of them is
    // noticed.
    renderer().bindTexture(1, red);
    renderer().bindTexture(3, red);

    const Ref<Rend::TextureState> disabled = textureState(solidTexture(0, 255, 0), 1);
    disabled->setEnabled(false);
    renderer().beginTextureState(disabled.get());
    // Closes the texture group to writing for the next state only; the mask is reset right after
    // it.
    renderer().setTextureStateWritable(false);
    const Ref<Rend::TextureState> masked = textureState(solidTexture(0, 255, 0), 1);
    renderer().beginTextureState(masked.get());
    renderer().resetStateMask();
    // Unit 99 is out of range. Both begin and end have to ignore it without raising a GL error,
    // which the last check would report.
    const Ref<Rend::TextureState> badUnit = textureState(solidTexture(0, 255, 0), 99);
    renderer().beginTextureState(badUnit.get());
    renderer().endTextureState(badUnit.get());
    const Ref<Rend::TextureState> bySampler = textureState(solidTexture(0, 255, 0), 1, "Texture0"); // no program bound: by unit
    // Three states have been begun and none may have replaced red. The sampler state above is only
    // built at this point and begins further down.
    EXPECT_EQ(renderer().getBoundTexture(1), Ref<Rend::Texture>(red));

    const Ref<Rend::TextureState> none = textureState(nullptr, 3); // a name the library lacked
    // A state that is enabled but has no texture still acts: it clears its unit and does not leave
    // the old texture there.
    renderer().beginTextureState(none.get());
    EXPECT_FALSE(renderer().getBoundTexture(3));
    renderer().beginTextureState(bySampler.get());
    EXPECT_NE(renderer().getBoundTexture(1), Ref<Rend::Texture>(red));
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

TEST_F(StateBinding, ShaderBindsItsProgramFirstAndTexturesBySamplerThenUnbindsBoth)
{
    if (!Rend::GLSLProgram::isSupported())
        GTEST_SKIP() << "no shader objects";
    const Ref<Rend::Program> program = compile("show", samplingProgram("Picture"));
    // The program chose this unit itself when it was linked, so the test asks for it and assumes
    // no number.
    const int unit = Core::refCast<Rend::GLSLProgram>(program)->findSamplerUnit("Picture");
    ASSERT_GE(unit, 0);
    const Ref<Rend::TextureImage> blue = solidTexture(0, 0, 255);
    Ref<Rend::Shader> shader(new Rend::Shader("show picture"));
    shader->addState(textureState(blue, 5, "Picture")); // unit 5 is not used while the program is bound
    // The program is added after the texture on purpose. The sampler name means something only
    // once the program is bound, so begin has to take the program first.
    shader->addState(programState(program));

    renderer().clear(3);
    shader->begin(renderer());
    EXPECT_EQ(renderer().getCurrentProgram(), program);
    EXPECT_EQ(renderer().getBoundTexture(unit), Ref<Rend::Texture>(blue));
    EXPECT_FALSE(renderer().getBoundTexture(5));
    drawViewportQuad();
    shader->end(renderer());

    // The blue pixel shows that the sampler read the unit the texture was bound to, which the
    // renderer's own records alone would not prove.
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 0, 255, 255}));
    EXPECT_FALSE(renderer().getCurrentProgram());
    EXPECT_FALSE(renderer().getBoundTexture(unit));
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

TEST_F(StateBinding, ProgramStatesObeyTheirBitsButDefaultStatesUnbindTheProgramRegardless)
{
    if (!Rend::GLSLProgram::isSupported())
        GTEST_SKIP() << "no shader objects";
    const Ref<Rend::ProgramState> state = programState(compile("show", samplingProgram("Picture")));
    // While the group is closed, beginning the state does nothing. The same state binds once the
    // mask is reset.
    renderer().setProgramStateWritable(false);
    renderer().beginProgramState(state.get());
    EXPECT_FALSE(renderer().getCurrentProgram());
    renderer().resetStateMask();
    renderer().beginProgramState(state.get());
    EXPECT_EQ(renderer().getCurrentProgram(), state->getProgram());
    // The group is closed again with the program still bound, so the defaults have to unbind it in
    // spite of the mask.
    renderer().setProgramStateWritable(false);
    renderer().applyDefaultStates();
    EXPECT_FALSE(renderer().getCurrentProgram());
    // GL itself is asked as well, since the renderer could forget its current program without
    // telling the driver.
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
}

// --- a container read back ---

std::vector<uint8_t> fileBytes(const char* path)
{
    // A file that cannot be opened yields no bytes, and the fixture takes an empty result to mean
    // that the font is missing.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ContainerRead : public StateBinding {
protected:
    void SetUp() override
    {
        StateBinding::SetUp();
        if (!Rend::GLSLProgram::isSupported())
            GTEST_SKIP() << "no shader objects";
        font = fileBytes(kFontPath);
        if (font.empty())
            GTEST_SKIP() << "no font at " << kFontPath;
        // The process number keeps test processes running at the same time from writing to one
        // file.
        path = testing::TempDir() + "rend_resources-" + std::to_string(getpid()) + ".ppc";
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        // The loader lists these programs itself, so they are found by name. The inner loop is
        // needed because two programs can be called "show" and a search returns only the first.
        for (const char* name : {"show", "broken"}) {
            while (const Ref<Rend::Program> program = renderer().findProgram(name))
                renderer().removeProgram(program);
        }
        StateBinding::TearDown();
    }

    // Empties everything the container fills, as a fresh start-up would find it.
    void forgetEverything()
    {
        // The class registry is kept, because reading needs it to create the objects.
        Rend::TextureLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        // Compiled programs must leave the list too, or a name in the container could be resolved
        // to one of them.
        for (const auto& program : std::vector<Ref<Rend::Program>>(added))
            renderer().removeProgram(program);
        added.clear();
    }

    std::vector<uint8_t> font;
    std::string path;
};

TEST_F(ContainerRead, FillsTheLibrariesAndProgramListWithNamesResolvedInLoadOrder)
{
    // The show's objects, built as a tool would: a texture, a shader naming it and a program.
    Ref<Rend::InternalTexture> noise(new Rend::InternalTexture);
    noise->setName("noise");
    noise->setSize(16, 16, Img::RGB);
    Rend::TextureLibrary::instance().addTexture(solidTexture(0, 255, 0)); // an image no resource holds
    Rend::TextureLibrary::instance().addTexture(noise);
    // The stream stores only the program's name, so this one is neither compiled nor listed.
    Ref<Rend::GLSLProgram> placeholder(new Rend::GLSLProgram); // stands for the program until read
    placeholder->setName("show");
    Ref<Rend::Shader> shader(new Rend::Shader("noisy"));
    shader->addState(textureState(noise, 0, "Picture"));
    shader->addState(programState(Ref<Rend::Program>(placeholder)));
    shader->addState(changedFog());
    Rend::ShaderLibrary::instance().addShader(shader);

    {
        // The inner scope ends the writing container before another one reads the file, so the
        // file is all that passes between them.
        Core::PPCFormat container;
        container.add(Rend::makeRendResource()); // added first, stored after the others
        container.add(Rend::makeGLSLResource("show", samplingProgram("Picture")));
        container.add(Rend::makeFontResource("DejaVuSans.ttf", font, 20));
        // Its sampler is called "Other", so looking for "Picture" later shows which of the two
        // programs was found.
        Rend::GLSLText second = samplingProgram("Other");
        container.add(Rend::makeGLSLResource("show", second)); // same name: both kept, the first found
        container.save(path);
    }
    // Has to come after saving, which needs the libraries filled, and before loading, or the
    // checks could find the old objects.
    forgetEverything();

    Core::PPCFormat container;
    container.load(path);

    const Ref<Rend::Font> loadedFont = Rend::FontLibrary::instance().findFont("DejaVuSans.ttf");
    ASSERT_TRUE(loadedFont);
    EXPECT_EQ(loadedFont->getHeight(), 20.0f);

    const Ref<Rend::Program> program = renderer().findProgram("show");
    ASSERT_TRUE(program);
    EXPECT_GE(Core::refCast<Rend::GLSLProgram>(program)->findSamplerUnit("Picture"), 0); // the first one read

    ASSERT_EQ(Rend::TextureLibrary::instance().getTextures().size(), 1u); // the image texture lost its image
    const Ref<Rend::Shader> loaded = Rend::ShaderLibrary::instance().findShader("noisy");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getStates().size(), 3u);
    // The program state refers to the program read from this container. The resource was added
    // first but is read after the GLSL resources, so the name can already be found.
    EXPECT_EQ(Core::refCast<Rend::ProgramState>(loaded->getStates()[0])->getProgram(), program);
    EXPECT_EQ(Core::refCast<Rend::TextureState>(loaded->getStates()[1])->getTexture(),
              Rend::TextureLibrary::instance().findTexture("noise"));

    // And it draws: an index batch through the loaded shader shows the noise texture's unit.
    renderer().clear(3);
    std::vector<Rend::IndexBatch> batches(1);
    batches[0].reserve(6);
    // Two triangles, 0 1 2 and 0 2 3, share a diagonal and form one quad from the four corners
    // below.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        batches[0].add(i);
    batches[0].setShader(loaded);
    static const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL reads the corners from this array while drawing, so the array has to stay in place until
    // drawBatches returns.
    glVertexPointer(3, GL_FLOAT, 0, corners);
    renderer().drawBatches(batches);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    // drawBatches has to end the shader after its last batch, so neither the program nor fog may
    // remain on.
    EXPECT_FALSE(renderer().getCurrentProgram());
    EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
}

TEST_F(ContainerRead, FontWithoutAHeightPropertyIsBuiltAtTwelvePixels)
{
    // The font is made with height 30 and the property is then taken away. A result of 12 is
    // therefore the reader's default and not the value given here.
    Ref<Rend::FontResource> resource = Rend::makeFontResource("DejaVuSans.ttf", font, 30);
    resource->removeProperty(resource->findProperty("Height"));
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, Ref<Core::Streamable>(resource));
    std::istringstream in(out.str());
    // The returned resource is dropped; reading it is what puts the font into the library.
    Core::readObject<Rend::FontResource>(in);
    const Ref<Rend::Font> loaded = Rend::FontLibrary::instance().findFont("DejaVuSans.ttf");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getHeight(), 12.0f);
}

TEST_F(ContainerRead, BadFontAndGLSLResourcesFailWithTheirMessages)
{
    // Asks only for a general resource, so the class name in the stream decides whether a font or
    // a GLSL program is built. Errors from building it come out of the read.
    auto readBack = [](const Ref<Core::Resource>& resource) {
        std::ostringstream out;
        Core::ClassRegistry::instance().writeObject(out, Ref<Core::Streamable>(resource));
        std::istringstream in(out.str());
        Core::readObject<Core::Resource>(in);
    };
    EXPECT_THROW(readBack(Rend::makeFontResource("junk.ttf", {1, 2, 3, 4}, 12)), std::runtime_error);
    // The font bytes are valid here, so the negative height alone causes the failure.
    EXPECT_THROW(readBack(Rend::makeFontResource("DejaVuSans.ttf", font, -5)), std::runtime_error);
    Rend::GLSLText broken = samplingProgram("Picture");
    // Only the fragment text is spoilt. The section structure stays intact, so the error comes
    // from the driver and not from the parser.
    broken.fragment.text = "void main() { this is not GLSL }";
    try {
        readBack(Rend::makeGLSLResource("broken", broken));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("GLSL LOG:"), std::string::npos) << e.what();
    }
    // A program that failed to compile must not stay in the renderer's list, where a state could
    // find it by name.
    EXPECT_FALSE(renderer().findProgram("broken"));
}

} // namespace
