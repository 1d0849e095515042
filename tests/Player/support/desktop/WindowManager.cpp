#include "Player/support/desktop/WindowManager.h"

#include "Player/support/WaitUntil.h"

#include "Rend/platform/WindowOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <vector>

namespace PlayerTest {

namespace {

constexpr std::chrono::seconds kStartLimit{60}; // a hang detector: it starts within a second
constexpr std::chrono::milliseconds kPoll{50};

// The window `window`'s _NET_SUPPORTING_WM_CHECK names, or 0.
Window supportingWindow(Display* display, Window window, Atom check)
{
    return static_cast<Window>(Rend::windowProperty(display, window, check, XA_WINDOW));
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a supporting window that a window manager gone has left named
}

// A window manager has said it manages the screen: the root names a window that names itself
// (EWMH's check, which a manager that has ended fails).
bool managed(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreXErrors);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window supporting = supportingWindow(display, DefaultRootWindow(display), check);
    const bool found = supporting != 0 && supportingWindow(display, supporting, check) == supporting;
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return found;
}

} // namespace

WindowManager::WindowManager(const std::string& display)
{
    const std::string& home = folder.path();
    manager = std::make_unique<DetachedProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"},
        std::vector<std::string>{"DISPLAY=" + display, "XDG_CONFIG_HOME=" + home, "XDG_CACHE_HOME=" + home,
                                 "XDG_DATA_HOME=" + home},
        home + "/output.txt");
    if (manager->started() && waitUntil([&] { return managed(display) || !manager->alive(); }, kPoll, kStartLimit) &&
        manager->alive())
        return;
    why = manager->whyNotServing("openbox", "manage " + display, folder.text("output.txt"), "openbox");
    manager.reset();
}

} // namespace PlayerTest
