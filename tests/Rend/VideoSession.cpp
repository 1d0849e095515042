/*
 * Takes one reference on SDL's video at the first successful call and never gives it back; a call
 * after a failure tries again.
 */
#include "Rend/VideoSession.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace RendTest {

void holdVideoSession()
{
    static bool held = false;
    if (held)
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("no video for the GL tests: ") + SDL_GetError());
    held = true;
}

} // namespace RendTest
