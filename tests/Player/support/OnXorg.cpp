/*
 * Prepares each case's connection to the shared server and puts the desktop's mode back if an
 * earlier case left another. SetUp stops at the first step that fails, so a null connection is
 * never asked for its mode.
 */
#include "Player/support/OnXorg.h"

#include "Player/support/DesktopModes.h"

#include <X11/Xlib.h>

namespace PlayerTest {

namespace {

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void DisplayCloser::operator()(Display* display) const
{
    XCloseDisplay(display);
}

DisplayHandle connectAtDesktopMode(const XorgServer& on)
{
    DisplayHandle display(XOpenDisplay(on.name().c_str()));
    if (display) {
        // The handler is the whole process's, not this connection's; Xlib's default one would end
        // the process at the first error.
        XSetErrorHandler(ignoreXErrors);
        // A case that failed may have left the show's mode: each starts from the desktop's.
        if (currentMode(display.get()) != XorgServer::kDesktopMode)
            setMode(display.get(), XorgServer::kDesktopMode);
    }
    return display;
}

void OnXorg::SetUp()
{
    if (!sharedServer->running())
        GTEST_SKIP() << "Xorg with the dummy video driver could not start: " << sharedServer->failure();
    display = connectAtDesktopMode(*sharedServer);
    ASSERT_TRUE(display) << "no connection to " << sharedServer->name();
    ASSERT_EQ(currentMode(display.get()), XorgServer::kDesktopMode) << "the desktop's mode before the case";
}

} // namespace PlayerTest
