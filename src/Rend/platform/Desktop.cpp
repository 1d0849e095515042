#include "Rend/platform/Desktop.h"

#include <SDL.h>

namespace Rend {

void holdDisplay()
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

bool showErrorBox(const std::string& title, const std::string& text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

} // namespace Rend
