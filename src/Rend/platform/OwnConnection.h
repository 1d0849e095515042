// OwnConnection: an X connection of the player's own, beside SDL's, for reading and fitting
// the screen's layout around the player's mode switches. Opened fresh, its record of the
// screen (size, millimetres) is the server's as it opens. Its X errors are kept rather than
// handled (a CRTC that changed while it was read is no reason to end): see XErrorScope.
#pragma once

#include "Rend/platform/XErrorScope.h"

#include <X11/Xlib.h>

#include <optional>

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
    std::optional<XErrorScope> errors;
};

} // namespace Rend
