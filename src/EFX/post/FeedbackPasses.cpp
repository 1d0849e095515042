/*
 * Saves the current viewport, sets viewport and scissor box to the destination's size at the same
 * origin, and copies that rectangle into the destination on request, until the destructor puts the
 * saved viewport back.
 */
#include "EFX/post/FeedbackPasses.h"

#include <GL/glew.h>

namespace EFX {

namespace {

std::array<int, 4> currentViewport()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return {viewport[0], viewport[1], viewport[2], viewport[3]};
}

} // namespace

FeedbackPasses::FeedbackPasses(Rend::InternalTexture& destination)
    : destination_(destination),
      viewport_(currentViewport()),
      width_(static_cast<float>(destination.getWidth())),
      height_(static_cast<float>(destination.getHeight())),
      screen_(0, width_, height_, 0)
{
    glColor4f(1, 1, 1, 1);
    glViewport(viewport_[0], viewport_[1], destination.getWidth(), destination.getHeight());
    glScissor(viewport_[0], viewport_[1], destination.getWidth(), destination.getHeight());
    glEnable(GL_SCISSOR_TEST);
}

FeedbackPasses::~FeedbackPasses()
{
    // This body runs before the members are destroyed, so the viewport is back before screen_ and
    // then drawScope_ end.
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

void FeedbackPasses::copy()
{
    destination_.copySubImage(0, 0, viewport_[0], viewport_[1], destination_.getWidth(), destination_.getHeight());
}

} // namespace EFX
