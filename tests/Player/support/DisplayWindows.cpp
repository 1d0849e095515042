#include "Player/support/DisplayWindows.h"

#include "Player/support/WaitUntil.h"

#include "Rend/platform/WindowOwner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

namespace PlayerTest {

namespace {

// A busy server that turns a connection away takes one within a few tries; the limit only
// catches one that never does.
constexpr std::chrono::milliseconds kRetryAfter{200};
constexpr std::chrono::seconds kConnectLimit{10};

// A window that ends between listing and asking about it is not an error here.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

DisplayWindows::DisplayWindows()
{
    const auto connect = [this] {
        display = XOpenDisplay(nullptr);
        return display != nullptr;
    };
    waitUntil(connect, kRetryAfter, kConnectLimit);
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
