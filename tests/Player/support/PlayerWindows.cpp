/*
 * Finds, examines and prods windows on an X display from outside the program that made them.
 * childrenOf is the step all searches rest on: findWindow looks only at the root's children, while
 * allWindows, windowsOf and shownWindowOf go through the whole tree. The text placeOnScreen
 * returns is what showsAPicture parses. A window can vanish between two calls, so failed queries
 * mostly count as no match; this needs an X error handler that returns, as Xlib's default one ends
 * the process.
 */
#include "Player/support/PlayerWindows.h"

#include "Rend/platform/WindowOwner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace PlayerTest {

// The window's children, bottom to top.
std::vector<Window> childrenOf(Display* display, Window parent)
{
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count))
        windows.assign(children, children + count);
    // Xlib allocates the list and the caller frees it; it stays null when there are no children or
    // the query failed.
    if (children)
        XFree(children);
    return windows;
}

// The top-level windows, bottom to top (the root's children come in stacking order). Without
// a window manager programs' windows are the root's children.
std::vector<Window> topLevelWindows(Display* display)
{
    return childrenOf(display, DefaultRootWindow(display));
}

// Whether the window's name is `title`.
bool isTitled(Display* display, Window window, const std::string& title)
{
    // The name must match as a whole, byte for byte. A window that has no name matches nothing.
    XTextProperty name{};
    const bool matches =
        XGetWMName(display, window, &name) && name.value && title == reinterpret_cast<const char*>(name.value);
    if (name.value)
        XFree(name.value);
    return matches;
}

// IsViewable also requires every ancestor to be mapped, so a mapped child of an unmapped window
// gives false.
bool isMapped(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first mapped (unless `mappedOnly` is false) top-level window that `owner` made (when
// not 0) and titled `title` (when not empty), or 0.
Window findWindow(Display* display, pid_t owner, const std::string& title, bool mappedOnly)
{
    for (const Window window : topLevelWindows(display)) {
        XWindowAttributes attributes{};
        // The attributes are fetched even when unmapped windows are wanted, so that a window
        // already gone is skipped.
        if (!XGetWindowAttributes(display, window, &attributes) || (mappedOnly && attributes.map_state != IsViewable))
            continue;
        if ((owner == 0 || Rend::windowOwner(display, window) == owner) &&
            (title.empty() || isTitled(display, window, title)))
            return window;
    }
    return 0;
}

namespace {

// Every window below `parent`, each before its children.
void collectWindows(Display* display, Window parent, std::vector<Window>& windows)
{
    // If the root holds A and B, and A holds A1, the result is A, A1, B. The starting parent
    // itself is not added.
    for (const Window child : childrenOf(display, parent)) {
        windows.push_back(child);
        collectWindows(display, child, windows);
    }
}

} // namespace

std::vector<Window> allWindows(Display* display)
{
    std::vector<Window> windows;
    collectWindows(display, DefaultRootWindow(display), windows);
    return windows;
}

// Mapped or not, and at any depth, in allWindows' order.
std::vector<Window> windowsOf(Display* display, pid_t owner)
{
    std::vector<Window> owned;
    for (const Window window : allWindows(display))
        if (Rend::windowOwner(display, window) == owner)
            owned.push_back(window);
    return owned;
}

Window shownWindowOf(Display* display, pid_t owner)
{
    // Parents are listed before their children, so an owner's outer window is found before the
    // ones inside it.
    for (const Window window : windowsOf(display, owner))
        if (isMapped(display, window))
            return window;
    return 0;
}

// A key pressed and released over the window, as the keyboard would send it.
void sendKey(Display* display, Window window, KeySym key)
{
    // The fields left at zero mean no modifiers and the current time. Only the key's code is sent,
    // so a symbol that needs Shift arrives as its unshifted key.
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    for (int type : {KeyPress, KeyRelease}) {
        event.type = type;
        // With propagation on, the event goes up to an ancestor when no client selected it on the
        // window itself.
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display);
}

// The window manager's close button: WM_DELETE_WINDOW.
void askToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the message to the client that created the window, whatever that
    // client selected. The window is not closed here; that is up to the program.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Sends the window manager's ping and waits for the program to send it back. Other events that
// arrive on this connection meanwhile are read and dropped, so a caller can't count on finding
// them afterwards.
bool answersPing(Display* display, Window window)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::seconds kAnswerLimit{60}; // a hang detector: a program answers in a frame
    static long count = 0;
    // A new number for each call, so a late answer to an earlier ping is not taken for this one's.
    const long token = ++count;
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root, to those that select its children's changes.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    // XSelectInput replaces this connection's mask, so the events already selected are put back in
    // with the new one. The wider selection stays after the call.
    XSelectInput(display, root, attributes.your_event_mask | SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = token; // the timestamp: what tells this ping's answer
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const auto deadline = Clock::now() + kAnswerLimit;
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                event.xclient.data.l[0] == static_cast<long>(ping) && event.xclient.data.l[1] == token &&
                event.xclient.data.l[2] == static_cast<long>(window))
                return true;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        // Waits at most 50 ms, so the deadline is checked even if nothing arrives.
        poll(&readable, 1, 50);
    }
    return false;
}

// The result need not be a real window: X also reports None (0) or PointerRoot (1) as the focus.
Window focusedWindow(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Gives size and position as "640x480+10+20", the position being the window's inner corner in root
// coordinates, inside any border. A window left of the screen gives a negative number after the
// plus, as in "640x480+-100+0".
std::string placeOnScreen(Display* display, Window window)
{
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return "";
    return std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + "+" + std::to_string(x) +
           "+" + std::to_string(y);
}

// Tells whether the part of the place that is on screen has more than one colour. It reads the
// root, so whatever covers the window there is what gets examined.
bool showsAPicture(Display* display, const std::string& place)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (std::sscanf(place.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y) != 4)
        return false;
    Window root = 0;
    int rootX = 0, rootY = 0;
    unsigned screenWidth = 0, screenHeight = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &rootX, &rootY, &screenWidth, &screenHeight, &border,
                 &depth);
    // The area is cut to the screen because XGetImage fails for one that reaches past it. The
    // right and bottom edges are worked out before x and y are raised to 0: on a 640x480 screen,
    // "640x480+-100+0" has its right edge at 540 and is read from 0 to 540.
    const int right = std::min(x + width, static_cast<int>(screenWidth));
    const int bottom = std::min(y + height, static_cast<int>(screenHeight));
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right <= x || bottom <= y)
        return false;
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(right - x), static_cast<unsigned>(bottom - y),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool differs = false;
    // One pixel unlike the top left one is enough, and both loops stop there.
    for (int row = 0; row < image->height && !differs; ++row)
        for (int column = 0; column < image->width && !differs; ++column)
            differs = XGetPixel(image, column, row) != first;
    XDestroyImage(image);
    return differs;
}

} // namespace PlayerTest
