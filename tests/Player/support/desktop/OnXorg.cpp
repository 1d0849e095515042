/*
 * Puts the shared X server back to one known monitor layout before each case, and only then opens
 * the case's own connection.
 */
#include "Player/support/desktop/OnXorg.h"

#include "Player/support/DesktopModes.h"

#include <X11/Xlib.h>

namespace PlayerTest {

namespace {

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// At 96 dpi, 1920x1080 pixels measure about 508x286 mm.
const char* const kDesktopLayout =
    "--output DUMMY1 --off --output DUMMY0 --mode 1920x1080 --pos 0x0 --primary --fb 1920x1080 --dpi 96";

void DisplayCloser::operator()(Display* display) const
{
    XCloseDisplay(display);
}

DisplayHandle connectTo(const std::string& displayName)
{
    DisplayHandle display(XOpenDisplay(displayName.c_str()));
    // Xlib has one handler for the whole process, not one per connection; its default ends the
    // program on an error.
    if (display)
        XSetErrorHandler(ignoreXErrors);
    return display;
}

void OnXorg::SetUp()
{
    // The skip returns from here, and the case's body does not run without a display.
    if (!sharedServer->running())
        GTEST_SKIP() << "Xorg with the dummy video driver could not start: " << sharedServer->failure();
    std::string why;
    ASSERT_TRUE(runXrandr(sharedServer->name(), kDesktopLayout, why)) << why;
    display = connectTo(sharedServer->name());
    ASSERT_TRUE(display) << "no connection to " << sharedServer->name();
}

} // namespace PlayerTest
