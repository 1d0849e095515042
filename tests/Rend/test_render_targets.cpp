// Render targets through the renderer: drawing into a framebuffer target selected by name,
// its picture used as a texture on the window, saved and restored state, re-creation without
// leaks, sizes the driver refuses, frames begun and ended in a target or the window; and the
// texture-unit bindings.
#include "Rend/GLTest.h"
#include "Rend/TexturedQuad.h"

#include "Core/stream/Stream.h"
#include "Rend/textures/Framebuffer.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/textures/Texture.h"

#include <GL/glew.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RendTest::GLTest;
using RendTest::Pixel;

// A texture that writes what happens to it into a shared log.
class LoggingTexture : public Rend::Texture {
public:
    // The log is kept by reference, so it must outlive the texture and each binding the renderer
    // still holds, because unbinding writes to it.
    LoggingTexture(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    bool hasName(const std::string& name) const override { return name == name_; }
    void bind() override { log_.push_back("bind " + name_); }
    void unbind() override { log_.push_back("unbind " + name_); }
    // Creating and releasing log nothing, so the logs the tests compare hold binds and unbinds
    // alone.
    void create() override {}
    void release() override {}
    const std::string& getName() const override { return name_; }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class RenderTarget : public GLTest {
protected:
    // Runs even when an ASSERT has left a test early with a target still selected or a texture
    // still bound.
    void TearDown() override
    {
        renderer().setRenderTarget("screen");
        renderer().unbindAllTextures();
    }

    // The renderer lists the new target as well, so a test may drop the returned reference and
    // reach the target by name. The cast gives access to the framebuffer's own getters, such as
    // getColorTexture.
    Core::Ref<Rend::Framebuffer> make(const std::string& name, int width, int height, bool mipmap = false)
    {
        Core::Ref<Rend::Framebuffer> target =
            Core::refCast<Rend::Framebuffer>(renderer().createRenderTarget(name, width, height, mipmap));
        EXPECT_TRUE(target) << "not a framebuffer target";
        return target;
    }

    // Asks GL itself rather than the renderer, so that a test can tell what is really set from
    // what the renderer has recorded.
    static std::array<GLint, 4> viewport()
    {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }

    // Takes the names GL is queried by, such as GL_PROJECTION_MATRIX, not those of glMatrixMode.
    // Elements 0, 5, 10 and 15 are the diagonal, hence i % 5. The exact comparison holds because
    // glLoadIdentity stores exact ones and zeros.
    static bool isIdentity(GLenum matrix)
    {
        GLfloat m[16];
        glGetFloatv(matrix, m);
        for (int i = 0; i < 16; ++i)
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }
};

// Into the target: green top half, red bottom half. On the window the target's texture,
// bound by name through the renderer, shows the same picture upright.
TEST_F(RenderTarget, DrawnPictureShowsOnTheWindowThroughItsTexture)
{
    make("offscreen", 128, 64);
    renderer().setRenderTarget("offscreen");
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom, so y from -1 to 0 is the lower half. Pixel (10, 10) of the
    // 64 rows lies in it and reads red.
    RendTest::fillRect(-1, -1, 1, 0, 1, 0, 0);
    RendTest::fillRect(-1, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 0, 0, 255})) << "read back from the target itself";
    renderer().setRenderTarget("screen");
    EXPECT_FALSE(renderer().getCurrentRenderTarget());

    // Blue appears nowhere in the target's picture, so a blue pixel here shows that the window
    // kept none of the drawing above.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(320, 240), (Pixel{0, 0, 255, 255})) << "the window was not drawn into";

    Core::Ref<Rend::PBufferTexture> texture(new Rend::PBufferTexture);
    texture->setBuffer(renderer().findRenderTarget("offscreen"));
    // GL_REPLACE shows the texels as they are, whatever the current colour is. GL_MODULATE, the
    // default put back below, would multiply them by it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    renderer().bindTexture(0, texture);
    RendTest::drawViewportQuad();
    renderer().unbindTexture(0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Of 480 rows, 400 is in the upper half and 80 in the lower; a picture shown upside down would
    // swap the two colours.
    EXPECT_EQ(readPixel(320, 400), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(320, 80), (Pixel{255, 0, 0, 255}));
    // Unbinding must also switch texturing off for the unit, or later untextured drawing would
    // still sample.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTarget, BeginSetsItsOwnViewAndEndRestoresTheWindows)
{
    make("view", 256, 256);
    // The viewport, scissor test and both matrices get values that a target does not set itself,
    // so the checks after the target ends can tell restored state from state left over.
    glViewport(10, 20, 300, 200);
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, 6, 0);

    renderer().setRenderTarget("view");
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 256, 256}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(isIdentity(GL_PROJECTION_MATRIX));
    EXPECT_TRUE(isIdentity(GL_MODELVIEW_MATRIX));
    // Were the state saved a second time here, the target's own 256 x 256 view would replace the
    // window's, and the checks after the switch back would fail.
    renderer().getCurrentRenderTarget()->begin(); // a second begin does nothing
    renderer().setRenderTarget("screen");

    EXPECT_EQ(viewport(), (std::array<GLint, 4>{10, 20, 300, 200}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // GL matrices are stored column by column, so the translation by (5, 6, 0) sits in elements 12
    // to 14.
    EXPECT_EQ(modelview[12], 5.0f);
    EXPECT_EQ(modelview[13], 6.0f);
    EXPECT_FALSE(isIdentity(GL_PROJECTION_MATRIX));
    // Starts at -1, so that a query that writes nothing cannot pass for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), renderer().getScreenFramebuffer()); // the show's picture
    renderer().findRenderTarget("view")->end(); // end without begin does nothing
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{10, 20, 300, 200}));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTarget, UnknownNameOrScreenLeavesDrawingInTheWindow)
{
    make("known", 16, 16);
    // A real target is selected first: an unknown name must leave it, not merely change nothing.
    renderer().setRenderTarget("known");
    ASSERT_TRUE(renderer().getCurrentRenderTarget());
    renderer().setRenderTarget("unknown");
    EXPECT_FALSE(renderer().getCurrentRenderTarget());
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), renderer().getScreenFramebuffer()); // the show's picture
}

TEST_F(RenderTarget, MipmappedTargetRegeneratesItsLevelsAtEveryEnd)
{
    Core::Ref<Rend::Framebuffer> target = make("mipmapped", 64, 64, true);
    EXPECT_TRUE(target->hasMipmaps());
    renderer().setRenderTarget("mipmapped");
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer().setRenderTarget("screen");

    // The clear wrote level 0 alone; the smaller levels can turn yellow only by being regenerated
    // when the target ended.
    glBindTexture(GL_TEXTURE_2D, target->getColorTexture());
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    uint8_t smallest[4] = {};
    // 64 halves to 1 in six steps (32, 16, 8, 4, 2, 1), so level 6 is the last. The array starts
    // at zero, so a read that fails shows up in red and green.
    glGetTexImage(GL_TEXTURE_2D, 6, GL_RGBA, GL_UNSIGNED_BYTE, smallest); // the 1 x 1 level
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(smallest[0], 255);
    EXPECT_EQ(smallest[1], 255);
    EXPECT_EQ(smallest[2], 0);
}

TEST_F(RenderTarget, RecreatingAndReleasingFreeTheFormerGlObjects)
{
    Core::Ref<Rend::Framebuffer> target = make("resized", 32, 32);
    // The names are copied now, because the getters answer with the new objects once the target is
    // created again.
    const GLuint texture = target->getColorTexture();
    const GLuint framebuffer = target->getFramebuffer();
    ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsFramebufferEXT(framebuffer));

    // GL may hand out a deleted name again. If the old objects were freed before the new ones were
    // made, the same numbers could come back and the two checks below would find them alive.
    target->create(100, 50, false);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebufferEXT(framebuffer));
    EXPECT_EQ(target->getWidth(), 100);
    EXPECT_EQ(target->getHeight(), 50);
    renderer().setRenderTarget("resized");
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 100, 50}));
    renderer().setRenderTarget("screen");

    const GLuint recreated = target->getColorTexture();
    target->release();
    EXPECT_FALSE(glIsTexture(recreated));
    EXPECT_EQ(target->getFramebuffer(), 0u);
    target->begin(); // nothing to draw into: stays in the window
    EXPECT_FALSE(target->isActive());
}

TEST_F(RenderTarget, SizesTheDriverRefusesFailBeforeAnythingIsMade)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limit);
    const size_t listed = renderer().getRenderTargets().size();
    // Each dimension goes one past the driver's limit in turn, then zero and a negative size are
    // tried.
    for (auto size : {std::pair<int, int>{limit + 1, 16}, {16, limit + 1}, {0, 16}, {16, -1}}) {
        try {
            renderer().createRenderTarget("huge", size.first, size.second, false);
            ADD_FAILURE() << "no error for " << size.first << " x " << size.second;
        } catch (const std::runtime_error& e) {
            // Only the start of the message is compared, as the sizes in it depend on the driver's
            // limit.
            EXPECT_NE(std::string(e.what()).find("render target 'huge': size"), std::string::npos) << e.what();
        }
    }
    // A failed creation must leave no entry in the renderer's list, neither counted nor found by
    // name.
    EXPECT_EQ(renderer().getRenderTargets().size(), listed);
    EXPECT_FALSE(renderer().findRenderTarget("huge"));

    // A target that exists keeps its objects when re-creating it fails.
    Core::Ref<Rend::Framebuffer> target = make("kept", 16, 16);
    const GLuint texture = target->getColorTexture();
    EXPECT_THROW(target->create(limit + 1, 1, false), std::runtime_error);
    EXPECT_EQ(target->getColorTexture(), texture);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTarget, FrameIntoTheWindowCoversItAndEndsWithASwap)
{
    std::vector<std::string> log;
    // The log is local to this test. beginFrame unbinds unit 3, so the renderer no longer holds
    // the texture when TearDown unbinds what is left.
    renderer().bindTexture(3, Core::Ref<Rend::Texture>(new LoggingTexture("T", log)));
    // The state mask and the viewport are moved off their defaults, so that beginFrame has
    // something to put back.
    renderer().setBlendStateWritable(false);
    renderer().setViewport(5, 5, 10, 10);
    const int swaps = renderer().swaps;

    renderer().beginFrame();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(renderer().getViewportWidth(), 640);
    EXPECT_EQ(renderer().getStateMask(), Rend::Renderer::kAllStates);
    EXPECT_FALSE(renderer().getBoundTexture(3)) << "the default states unbind every unit";
    EXPECT_EQ(log, (std::vector<std::string>{"bind T", "unbind T"}));

    renderer().endFrame();
    EXPECT_EQ(renderer().swaps, swaps + 1);
    // beginFrame turned the scissor test on; it is turned off here so that it cannot clip later
    // drawing.
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(RenderTarget, FrameIntoATargetCoversTheTargetAndEndsBackInTheWindow)
{
    make("frame", 96, 48);
    renderer().setRenderTarget("frame");
    const int swaps = renderer().swaps;

    renderer().beginFrame();
    int x, y, w, h;
    // The renderer's own record and GL's viewport are both checked, since either could be wrong
    // alone.
    renderer().getViewport(x, y, w, h);
    EXPECT_EQ((std::array<GLint, 4>{x, y, w, h}), (std::array<GLint, 4>{0, 0, 96, 48}));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 96, 48}));
    // Held across endFrame, after which the renderer no longer has it as its current target.
    Core::Ref<Rend::Framebuffer> target = Core::refCast<Rend::Framebuffer>(renderer().getCurrentRenderTarget());
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isActive());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    renderer().endFrame();
    EXPECT_FALSE(target->isActive());
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), renderer().getScreenFramebuffer()); // the show's picture
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
    // The target was selected with the scissor test off, and ending it brings that back, although
    // beginFrame works with it on.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(renderer().swaps, swaps) << "a target's frame is not presented";

    // The picture stayed in the target.
    glBindTexture(GL_TEXTURE_2D, target->getColorTexture());
    // Four bytes a texel make each row 384 bytes, a multiple of GL's default alignment of 4, so
    // the rows are packed without padding. The first four bytes are the bottom left texel.
    uint8_t texel[96 * 48 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ((Pixel{texel[0], texel[1], texel[2], texel[3]}), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The stream form of a render-target texture: filter 1, then the target's fields.
std::string pbufferTextureBytes(const std::string& name, int32_t width, int32_t height, uint8_t mipmap)
{
    // The fields must stand in the order PBufferTexture reads and writes them, because the tests
    // compare the output byte for byte.
    std::stringstream out;
    Core::writeI32(out, 1);
    Core::writeString(out, name);
    Core::writeI32(out, width);
    Core::writeI32(out, height);
    Core::writeByte(out, mipmap);
    return out.str();
}

TEST_F(RenderTarget, TextureStreamFormMakesTheTargetThroughTheRenderer)
{
    std::stringstream stream(pbufferTextureBytes("streamed", 64, 32, 1));
    Rend::PBufferTexture texture;
    texture.read(stream);
    ASSERT_TRUE(texture.getBuffer());
    EXPECT_EQ(texture.getBuffer(), renderer().findRenderTarget("streamed"));
    EXPECT_TRUE(texture.hasName("streamed"));
    EXPECT_EQ(texture.getTarget(), GLenum(GL_TEXTURE_2D));

    std::stringstream written;
    texture.write(written);
    // str() gives the whole buffer even after reading has moved past it, so this compares the full
    // input with the full output.
    EXPECT_EQ(written.str(), stream.str());

    // Without a name no target is asked for, and the texture writes an empty one back.
    std::stringstream anonymous(pbufferTextureBytes("", 64, 32, 0));
    const size_t listed = renderer().getRenderTargets().size();
    Rend::PBufferTexture empty;
    empty.read(anonymous);
    EXPECT_FALSE(empty.getBuffer());
    EXPECT_EQ(renderer().getRenderTargets().size(), listed);
    std::stringstream emptyWritten;
    empty.write(emptyWritten);
    // The size 64 x 32 is not kept: with no target to take it from, zeros are written, while the
    // filter stays 1.
    EXPECT_EQ(emptyWritten.str(), pbufferTextureBytes("", 0, 0, 0));
}

TEST_F(RenderTarget, TwoTargetsOfOneNameAreBothListedAndTheFirstIsFound)
{
    // Creating a target under a name in use neither fails nor returns the one there. Lookup goes
    // by order of creation, so the second is reached only through its reference.
    Core::Ref<Rend::Framebuffer> first = make("twin", 8, 8);
    Core::Ref<Rend::Framebuffer> second = make("twin", 8, 8);
    EXPECT_NE(first, second);
    EXPECT_EQ(renderer().findRenderTarget("twin"), Core::Ref<Rend::PBuffer>(first));
}

class TextureUnits : public GLTest {
protected:
    // The bound textures write to `log` as they are unbound, so this must happen while the fixture
    // and its log still exist.
    void TearDown() override { renderer().unbindAllTextures(); }
    std::vector<std::string> log;
};

TEST_F(TextureUnits, BindingOverAUnitUnbindsWhatItHeldFirst)
{
    Core::Ref<Rend::Texture> a(new LoggingTexture("A", log));
    Core::Ref<Rend::Texture> b(new LoggingTexture("B", log));
    renderer().bindTexture(2, a);
    renderer().bindTexture(2, b);
    // Binding null only empties the unit: "unbind B" is logged and no bind follows.
    renderer().bindTexture(2, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"bind A", "unbind A", "bind B", "unbind B"}));
    EXPECT_FALSE(renderer().getBoundTexture(2));

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    // The unit touched last stays the active one, even when it was just emptied; unbindAllTextures
    // differs in going back to unit 0.
    EXPECT_EQ(active, GL_TEXTURE2_ARB);
}

TEST_F(TextureUnits, UnbindAllUnbindsEveryHeldUnitAndReturnsToUnitZero)
{
    Core::Ref<Rend::Texture> a(new LoggingTexture("A", log));
    Core::Ref<Rend::Texture> b(new LoggingTexture("B", log));
    renderer().bindTexture(1, a);
    renderer().bindTexture(7, b);
    renderer().unbindAllTextures();
    // The units are emptied in ascending order, 1 before 7, and the empty ones between them log
    // nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"bind A", "bind B", "unbind A", "unbind B"}));
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
}

TEST_F(TextureUnits, UnitsOutsideTheEightSlotsAreIgnored)
{
    Core::Ref<Rend::Texture> a(new LoggingTexture("A", log));
    // The slots run from 0 to 7, so 8 is the first past the end and -1 the last before the start.
    renderer().bindTexture(8, a);
    renderer().bindTexture(-1, a);
    renderer().unbindTexture(99);
    EXPECT_TRUE(log.empty());
    // The one reference is the local `a`; a renderer that had stored the texture without binding
    // it would make it two.
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST_F(TextureUnits, BindingBySamplerNeedsABoundProgram)
{
    Core::Ref<Rend::Texture> a(new LoggingTexture("A", log));
    // With no program bound there is no sampler to look a unit up from, so the texture must not
    // land on any unit, not even 0.
    renderer().bindTextureBySampler("Texture0", a);
    EXPECT_TRUE(log.empty());
}

} // namespace
