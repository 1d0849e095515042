/*
 * Plays another program's window on the test's display. The constructor opens a connection of its
 * own, creates the window and asks for it to be mapped; a window manager may act on that later, so
 * waitUntilShown polls the server until the window is up. The other calls use the same connection,
 * and closing it removes the window.
 */
#include "Player/support/UserWindow.h"

#include "Player/support/PlayerWindows.h"
#include "Player/support/WaitUntil.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

namespace PlayerTest {

namespace {

constexpr std::chrono::seconds kShowLimit{60}; // a hang detector: a window manager takes milliseconds
constexpr std::chrono::milliseconds kPoll{20};

} // namespace

UserWindow::UserWindow(const std::string& displayName, const ScreenRect& place, unsigned long colour)
{
    // Without a connection the window stays 0, so made() and waitUntilShown() are false.
    display = XOpenDisplay(displayName.c_str());
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // The colour is the window's background, which the server paints itself, so no expose events
    // need handling here.
    window = XCreateSimpleWindow(display, root, place.x, place.y, static_cast<unsigned>(place.width),
                                 static_cast<unsigned>(place.height), 0, 0, colour);
    XSizeHints hints{};
    // These flags say that the user chose the place and size, which window managers commonly
    // respect instead of placing the window themselves. The hints are set before mapping, when a
    // manager reads them.
    hints.flags = USPosition | USSize;
    hints.x = place.x;
    hints.y = place.y;
    hints.width = place.width;
    hints.height = place.height;
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "user's window");
    XMapWindow(display, window);
    // Waits until the server has taken the requests, so that other connections can find the
    // window.
    XSync(display, False);
}

UserWindow::~UserWindow()
{
    if (display)
        XCloseDisplay(display);
}

bool UserWindow::waitUntilShown(bool framed) const
{
    // A window manager that has only just started may drop a request to map that came while
    // it readied itself: the request goes again until the window is the manager's.
    return window && waitUntil(
                         [&] {
                             // The parent tells whether a manager has framed the window: unframed,
                             // it is the root's child.
                             Window root = 0, parent = 0;
                             Window* children = nullptr;
                             unsigned count = 0;
                             if (!XQueryTree(display, window, &root, &parent, &children, &count))
                                 return false;
                             if (children)
                                 XFree(children);
                             const bool mapped = isMapped(display, window);
                             // A window that already has another parent is in the manager's hands
                             // and is not asked for again. The flush is needed because the poll
                             // sleeps next and would leave the request in Xlib's buffer.
                             if (!mapped && parent == root) {
                                 XMapWindow(display, window);
                                 XFlush(display);
                             }
                             return mapped && (!framed || parent != root);
                         },
                         kPoll, kShowLimit);
}

std::string UserWindow::place() const
{
    return placeOnScreen(display, window);
}

// Needs an open connection, so made() must be true. The message goes to the root window with the
// substructure masks, which is where a window manager listens for such requests; the window itself
// is just named in it.
void UserWindow::activate() const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager or taskbar: the user's own wish
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

} // namespace PlayerTest
