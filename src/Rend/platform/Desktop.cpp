#include "Rend/platform/Desktop.h"

#include <SDL.h>

#include <signal.h>

#include <cstddef>
#include <iterator>

namespace Rend {

void holdDisplay()
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

bool showErrorBox(const std::string& title, const std::string& text)
{
    // SDL turns SIGINT and SIGTERM into a quit event for the window's loop, which a modal box
    // never reads: while the box is up they take their default action again and end the
    // program. SDL draws the box in a child process of ours, in our process group, which
    // takes the same action, so Ctrl+C or a signal to the group ends the box with us.
    // A signal the program was started with ignored stays ignored.
    const int stopSignals[] = {SIGINT, SIGTERM};
    struct sigaction saved[std::size(stopSignals)] = {};
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < std::size(stopSignals); ++i) {
        sigaction(stopSignals[i], nullptr, &saved[i]);
        if (saved[i].sa_handler != SIG_IGN)
            sigaction(stopSignals[i], &byDefault, nullptr);
    }
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    for (std::size_t i = 0; i < std::size(stopSignals); ++i)
        sigaction(stopSignals[i], &saved[i], nullptr);
    return shown;
}

} // namespace Rend
