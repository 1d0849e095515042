// ModeSwitch: brackets a change of the display's mode made by this process, a full-screen
// window shown or closed, to a mode of a given size. The display guard notes what it changes
// (DisplayGuard::Switch). An X error the server answers it with, as it may when the screen
// changed under the show (a monitor plugged in beside it, or its own monitor turned off),
// is told in one line on standard error instead of ending the process as Xlib's default
// handler does: the player then ends as it was asked to. X errors outside a switch are
// handled as before. Main thread only; switches do not nest.
#pragma once

#include "Rend/platform/DisplayGuard.h"

struct SDL_Window;
struct _XDisplay; // Xlib's Display

namespace Rend {

class ModeSwitch {
public:
    ModeSwitch(SDL_Window* window, int width, int height);
    ~ModeSwitch();
    ModeSwitch(const ModeSwitch&) = delete;
    ModeSwitch& operator=(const ModeSwitch&) = delete;

private:
    DisplayGuard::Switch noted;
    _XDisplay* display = nullptr; // the window's X connection; null off X
};

} // namespace Rend
