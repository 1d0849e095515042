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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glReadBuffer(GL_BACK);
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

void GLTest::pumpOnce()
{
    renderer().processMessages();
    SDL_Delay(5);
}

} // namespace RendTest
