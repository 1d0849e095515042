// Renderer: window size, viewport, clearing, model matrix, statistics and the scratch vertex buffer.
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Rend {

// The picture is made before setWindowSize runs, so a failure returns false with the window size,
// GL viewport and camera untouched.
bool Renderer::openScreen(int samples)
{
    if (!screen.create(windowSettings, windowSettings.width, windowSettings.height, samples))
        return false;
    setWindowSize(windowSettings.width, windowSettings.height);
    return true;
}

// An existing picture is remade only when its size differs, keeping its sample count. This comes
// first because it can throw: windowWidth and windowHeight then still hold the previous size.
void Renderer::setWindowSize(int width, int height)
{
    if (screen.exists() && (width != screen.getWidth() || height != screen.getHeight()) &&
        !screen.create(windowSettings, width, height, screen.getSamples()))
        throw std::runtime_error("Unable to make the show's picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    reloadCamera();  // the projection follows the window's shape
}

// The scissor box follows the viewport because glClear ignores the viewport: without it a clear
// meant for one part of the window would wipe the whole target. It stays on until resetViewport.
void Renderer::setViewport(int x, int y, int width, int height)
{
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
    glViewport(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    reloadCamera();
}

void Renderer::resetViewport()
{
    viewportX = 0;
    viewportY = 0;
    viewportWidth = windowWidth;
    viewportHeight = windowHeight;
    glViewport(0, 0, viewportWidth, viewportHeight);
    glDisable(GL_SCISSOR_TEST);
    reloadCamera();
}

void Renderer::getViewport(int& x, int& y, int& width, int& height) const
{
    x = viewportX;
    y = viewportY;
    width = viewportWidth;
    height = viewportHeight;
}

void Renderer::setClearColor(float r, float g, float b, float a)
{
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
    glClearColor(r, g, b, a);
}

void Renderer::setClearDepth(float depth)
{
    clearDepth = depth;
    glClearDepth(depth);
}

void Renderer::setClearStencil(int stencil)
{
    clearStencil = stencil;
    glClearStencil(stencil);
}

void Renderer::setClearAccum(float r, float g, float b, float a)
{
    clearAccumColor[0] = r;
    clearAccumColor[1] = g;
    clearAccumColor[2] = b;
    clearAccumColor[3] = a;
}

// The bits of mask combine: 0x5 clears colour and stencil together, and bits above 0x8 are
// ignored. The clear is charged to the frame's fill through admitWork, so once the frame is cut it
// does nothing.
void Renderer::clear(int mask)
{
    GLbitfield buffers = 0;
    if (mask & 0x1)
        buffers |= GL_COLOR_BUFFER_BIT;
    if (mask & 0x2)
        buffers |= GL_DEPTH_BUFFER_BIT;
    if (mask & 0x4)
        buffers |= GL_STENCIL_BUFFER_BIT;
    if (mask & 0x8)
        buffers |= GL_ACCUM_BUFFER_BIT;
    // Leaves before admitWork, so a mask without a known bit costs the frame nothing.
    if (buffers == 0)
        return;
    // A clear writes the whole target, or its scissor box, whatever the viewport.
    double pixels = currentRenderTarget
                        ? double(currentRenderTarget->getWidth()) * double(currentRenderTarget->getHeight())
                        : double(windowWidth) * double(windowHeight);
    // The box may reach past the target, hence the smaller of the two areas. In a 640 x 480 window
    // with a 320 x 240 box, 76800 of 307200 pixels are charged, or 0.25 views.
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        pixels = std::min(pixels, double(std::max(box[2], 0)) * double(std::max(box[3], 0)));
    }
    if (!admitWork(pixelViews(pixels)))
        return;
    glClear(buffers);
}

void Renderer::clearColorBuffer() { clear(0x1); }
void Renderer::clearDepthBuffer() { clear(0x2); }
void Renderer::clearStencilBuffer() { clear(0x4); }
void Renderer::clearAccumBuffer() { clear(0x8); }

// Modes 0, 1 and 2 pick projection, modelview and texture; with any other value the current mode
// stays.
void Renderer::setMatrixMode(int mode)
{
    static const GLenum modes[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    if (mode >= 0 && mode < 3)
        glMatrixMode(modes[mode]);
}

// Multiplies onto whichever stack setMatrixMode last chose, and needs a matching popMatrix.
// modelMatrix receives m alone, not its product with the matrices already on the stack.
void Renderer::pushMatrix(const Math::Matrix4& m)
{
    glPushMatrix();
    glMultMatrixf(m.transpose().data());  // OpenGL reads column by column
    modelMatrix = m;
}

void Renderer::popMatrix()
{
    glPopMatrix();
}

// Empties the buffer even when the array is large enough. The array only grows, and growing drops
// the old vertices instead of copying them.
void Renderer::reserveVertexBuffer(uint32_t count)
{
    vertexCount = 0;
    if (vertexCapacity >= count)
        return;
    vertexBuffer.reset();  // the old vertices go first: the new array need not live beside them
    vertexBuffer.reset(new ColoredVertex[count]);
    vertexCapacity = count;
}

// With room for 100 vertices, a count of 150 becomes 100, so a later flush stays inside the array.
void Renderer::setVertexCount(uint32_t count)
{
    vertexCount = std::min(count, vertexCapacity);
}

namespace {

// Primitives drawn by glDrawArrays of `count` vertices in `mode`; never negative.
int32_t primitivesOf(uint32_t mode, int32_t count)
{
    // Strips and fans need two vertices before the first triangle: 5 give 3, and a single one
    // gives 0 instead of -1. Quads count as two triangles each, so 8 vertices give 4.
    switch (mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
        return count;
    case GL_TRIANGLES:
        return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        return std::max(count - 2, 0);
    case GL_QUADS:
        return count / 2;
    case GL_QUAD_STRIP:
        return count / 4;
    default:
        return 0;
    }
}

} // namespace

// Draws the first vertexCount vertices and leaves the count as it is, so a second flush draws them
// again until reserveVertexBuffer or setVertexCount changes it.
void Renderer::flushVertexBuffer(uint32_t primitiveMode)
{
    const uint32_t count = std::min(vertexCount, vertexCapacity);  // never read past the array
    const ColoredVertex* vertices = vertexBuffer.get();
    const GLsizei stride = sizeof(ColoredVertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Position, texture coordinates and colour lie interleaved in one array: each pointer starts
    // at its own field and steps by a whole vertex.
    glVertexPointer(3, GL_FLOAT, stride, vertices ? &vertices->x : nullptr);
    glTexCoordPointer(2, GL_FLOAT, stride, vertices ? &vertices->u : nullptr);
    glColorPointer(4, GL_FLOAT, stride, vertices ? &vertices->r : nullptr);
    glDrawArrays(primitiveMode, 0, static_cast<GLsizei>(count));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    statistics.primitives += primitivesOf(primitiveMode, static_cast<int32_t>(count));
}

} // namespace Rend
