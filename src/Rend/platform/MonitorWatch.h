// MonitorWatch: keeps a full-screen window over its monitor when that monitor's mode or place
// changes (the user sets another mode, a monitor is moved). A window manager does that for
// the windows it manages; without one nobody would, and the picture would be cut off or left
// in a corner. It watches the screen's changes through a connection of its own, and after
// each one moves and sizes the window to the monitor's new rectangle: the primary monitor's,
// or with none the lit one holding the window's origin. It sets no mode. Does nothing off X.
#pragma once

#include "Rend/platform/QuietConnection.h"

#include <memory>

struct SDL_Window;

namespace Rend {

class MonitorWatch {
public:
    explicit MonitorWatch(SDL_Window* window); // a window shown full screen; fitted at once
    ~MonitorWatch();

    // Once a frame: a look at the connection that neither waits nor allocates while nothing
    // changed.
    void poll();

private:
    void fit();

    SDL_Window* window;
    std::unique_ptr<QuietConnection> connection; // null off X
    int screenChangeEvent = 0;                   // XRandR's event base
};

} // namespace Rend
