#include "Player/support/DisplayWindows.h"

#include "Rend/platform/WindowOwner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace PlayerTest {

namespace {

// A window that ends between listing and asking about it is not an error here.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

DisplayWindows::DisplayWindows()
{
    for (int attempt = 0; attempt < 50 && !display; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (display)
        XSetErrorHandler(ignoreXErrors);
}

DisplayWindows::~DisplayWindows()
{
    if (display)
        XCloseDisplay(display);
}

bool DisplayWindows::showsWindowTitled(const std::string& title, pid_t owner) const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XTextProperty name{};
        XWindowAttributes attributes{};
        if (XGetWMName(display, children[i], &name) && name.value) {
            found = title == reinterpret_cast<const char*>(name.value) &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                    (owner == 0 || Rend::windowOwner(display, children[i]) == owner);
            XFree(name.value);
        }
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace PlayerTest
