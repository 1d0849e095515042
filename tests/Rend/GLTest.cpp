#include "Rend/GLTest.h"

#include "Rend/VideoSession.h"

#include <GL/glew.h>
#include <SDL.h>

#include <memory>

namespace RendTest {

namespace {

std::unique_ptr<RecordingApp>& sharedRenderer()
{
    static std::unique_ptr<RecordingApp> renderer;
    return renderer;
}

int sharedWidth = 640, sharedHeight = 480;

// Closes the shared window after the last test, while the process is still whole.
class CloseSharedWindow : public testing::Environment {
public:
    void TearDown() override
    {
        if (sharedRenderer()) {
            sharedRenderer()->quit();
            sharedRenderer().reset();
        }
    }
};

const testing::Environment* const kCloser = testing::AddGlobalTestEnvironment(new CloseSharedWindow);

// All cases of a binary share the window and run one after another in one process. Each
// starts from the GL and renderer state the window had before any case drew, whatever the
// case before it left behind: the attribute stacks hold that state across a case, and what
// they do not hold (bindings, matrices, the renderer's own state, the window's size) is put
// back by hand.
class SharedStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        if (sharedRenderer())
            save();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (saved && sharedRenderer())
            restore(*sharedRenderer());
        saved = false;
    }
    void save()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientAttribDepth);
        saved = true;
    }

private:
    static void popTo(GLenum depthQuery, GLint depth, void (*pop)())
    {
        GLint now = 0;
        glGetIntegerv(depthQuery, &now);
        for (; now >= depth; --now)
            pop();
    }
    // A pop restores only the groups the driver saw change since the push, and llvmpipe
    // forgets a change made inside a nested push of other groups (a render target's
    // viewport push): the states the renderer's defaults switch, often inside a target's
    // frame, go back to OpenGL's initial values by hand.
    static void putBackRendererDefaults()
    {
        for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG,
                                  GL_COLOR_LOGIC_OP, GL_LIGHTING, GL_COLOR_MATERIAL, GL_NORMALIZE,
                                  GL_POLYGON_OFFSET_FILL, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_SCISSOR_TEST})
            glDisable(capability);
        glEnable(GL_DITHER);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glBlendFunc(GL_ONE, GL_ZERO);
        glAlphaFunc(GL_ALWAYS, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(~0u);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
    }
    static void resetMatrixStack(GLenum mode, GLenum depthQuery)
    {
        glMatrixMode(mode);
        GLint depth = 1;
        glGetIntegerv(depthQuery, &depth);
        for (; depth > 1; --depth)
            glPopMatrix();
        glLoadIdentity();
    }
    void restore(RecordingApp& r)
    {
        r.setRenderTarget("screen");
        r.resetStateMask();
        r.applyDefaultStates(); // textures unbound, lights removed, no program
        glUseProgram(0);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, r.getScreenFramebuffer());
        for (GLenum target : {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER})
            glBindBuffer(target, 0);
        popTo(GL_CLIENT_ATTRIB_STACK_DEPTH, clientAttribDepth, [] { glPopClientAttrib(); });
        popTo(GL_ATTRIB_STACK_DEPTH, attribDepth, [] { glPopAttrib(); });
        putBackRendererDefaults();
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
        for (GLint unit = units - 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            resetMatrixStack(GL_TEXTURE, GL_TEXTURE_STACK_DEPTH);
        }
        resetMatrixStack(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH);
        resetMatrixStack(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH);
        if (r.getWindowWidth() != sharedWidth || r.getWindowHeight() != sharedHeight)
            r.setWindowSize(sharedWidth, sharedHeight);
        r.resetViewport();
        GLTest::glError(); // what the case left pending
    }

    bool saved = false;
    GLint attribDepth = 0, clientAttribDepth = 0;
};

SharedStateReset& stateReset()
{
    static SharedStateReset* const reset = [] {
        auto* listener = new SharedStateReset;
        testing::UnitTest::GetInstance()->listeners().Append(listener); // owned by gtest
        return listener;
    }();
    return *reset;
}

} // namespace

RecordingApp& glRenderer()
{
    std::unique_ptr<RecordingApp>& renderer = sharedRenderer();
    if (!renderer) {
        holdVideoSession();
        renderer = std::make_unique<RecordingApp>();
        Rend::WindowSettings settings = renderer->getWindowSettings();
        settings.width = sharedWidth;
        settings.height = sharedHeight;
        renderer->setWindowSettings(settings);
        renderer->open();
        // Opened inside a case: that case's end puts back the state the window opened with.
        SharedStateReset& reset = stateReset();
        if (testing::UnitTest::GetInstance()->current_test_info())
            reset.save();
    }
    return *renderer;
}

void setSharedWindowSize(int width, int height)
{
    sharedWidth = width;
    sharedHeight = height;
}

void GLTest::SetUp()
{
    RecordingApp& r = renderer();
    r.resetViewport();
    r.resetStatistics(); // each test draws a frame of its own: none is cut by the tests before it
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glError();
}

Pixel GLTest::readPixel(int x, int y)
{
    Pixel p{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

float GLTest::readDepth(int x, int y)
{
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

int GLTest::readStencil(int x, int y)
{
    GLint stencil = -1;
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    return stencil;
}

unsigned GLTest::glError()
{
    const GLenum first = glGetError();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return first;
}

void pumpOnce(RecordingApp& renderer)
{
    renderer.processMessages();
    SDL_Delay(5);
}

} // namespace RendTest
