#include "Rend/platform/ModeSwitch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

namespace Rend {

namespace {

XErrorHandler previousHandler = nullptr; // while a switch is in progress
int switchWidth = 0, switchHeight = 0;
bool told = false; // the switch in progress has had its line

int tellSwitchError(Display* display, XErrorEvent* event)
{
    if (!told) {
        char text[160] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "mode switch: the display refused the switch to %dx%d (X error %s)\n", switchWidth,
                     switchHeight, text);
        told = true;
    }
    return 0;
}

} // namespace

ModeSwitch::ModeSwitch(SDL_Window* window, int width, int height) : noted(width, height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    display = info.info.x11.display;
    XSync(display, False); // errors of earlier requests are not the switch's
    switchWidth = width;
    switchHeight = height;
    told = false;
    previousHandler = XSetErrorHandler(tellSwitchError);
}

ModeSwitch::~ModeSwitch()
{
    if (!display)
        return;
    XSync(display, False); // the switch's last errors come while its handler is in place
    XSetErrorHandler(previousHandler);
}

} // namespace Rend
