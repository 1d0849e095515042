// OwnConnection: an X connection of the player's own, beside SDL's, for reading and fitting
// the screen's layout around the player's mode switches. Opened fresh, its record of the
// screen (size, millimetres) is the server's as it opens. While one is open, X errors on it
// are ignored (a CRTC that changed while it was read), and errors on other connections go to
// the handler that was in place, whichever that is when they come. Main thread only; they
// do not nest.
#pragma once

#include <X11/Xlib.h>

namespace Rend {

class OwnConnection {
public:
    OwnConnection(); // not open where the display cannot be reached
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    Display* get() const { return display; }
    explicit operator bool() const { return display != nullptr; }

private:
    Display* display = nullptr;
    XErrorHandler previous = nullptr;
};

} // namespace Rend
