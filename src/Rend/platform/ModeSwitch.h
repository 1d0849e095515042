// ModeSwitch: one change of the display's mode made by this process (a full-screen window
// shown or closed) to a mode of a given size on one monitor, bracketed from the scope's start
// to finish(). The display guard notes what it changes (DisplayGuard::Switch). An X error the
// server answers it with is kept for the switch's report instead of ending the process as
// Xlib's default handler does. When the switch has changed the screen's size, the screen
// keeps the density it had just before: X's window layer takes its millimetres from what its
// connection read when it opened. finish() reads back what the monitor shows; undo() puts
// back what the switch changed, as the guard would once the player ends. Main thread only;
// switches do not nest.
#pragma once

#include "Rend/platform/DisplayGuard.h"
#include "Rend/platform/OwnConnection.h"
#include "Rend/platform/ScreenLayout.h"
#include "Rend/platform/XErrorScope.h"

#include <optional>
#include <string>

struct SDL_Window;

namespace Rend {

class ModeSwitch {
public:
    // `output`: the monitor's XRandR output; 0 where it is not known.
    ModeSwitch(SDL_Window* window, unsigned long output, int width, int height);
    ~ModeSwitch(); // finishes the switch if that is not done yet
    ModeSwitch(const ModeSwitch&) = delete;
    ModeSwitch& operator=(const ModeSwitch&) = delete;

    // Ends the switch and reads back what the monitor shows. Returns why it does not show a
    // mode of the switch's size ("X error BadMatch (...)", "it is dark"); empty once it does,
    // or where it cannot be read and the server answered with no error.
    std::string finish();

    // Puts back what the finished switch changed and is still as it left it, fitted to the
    // screen as the display guard fits it; a part that cannot be put back is told in a line.
    void undo();

private:
    std::string refusal(const std::string& error) const; // given the switch's first X error
    void keepDensity();

    OwnConnection own;
    std::optional<DisplayGuard::Switch> noted;
    std::optional<XErrorScope> windowErrors; // on the window's X connection, while the switch lasts
    unsigned long output;
    int width, height;
    ScreenLayout before, after; // read through `own`
    bool finished = false;
    std::string result;
};

} // namespace Rend
