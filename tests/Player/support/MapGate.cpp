/*
 * Runs a small window manager on a thread of its own. The constructor takes the redirect on the
 * root, checks that it got it and only then starts serve(), which answers requests until the
 * destructor closes the pipe. From that start until the join, the connection is used by the
 * serving thread alone.
 */
#include "Player/support/MapGate.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace PlayerTest {

namespace {

void grant(Display* display, const XEvent& event)
{
    switch (event.type) {
    case ConfigureRequest: {
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        // The fields go in XWindowChanges' order, so above is the sibling and detail the stack
        // mode; value_mask limits the change to what the client asked for.
        XWindowChanges changes{request.x,     request.y,     request.width, request.height, request.border_width,
                               request.above, request.detail};
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        break;
    }
    case CirculateRequest:
        if (event.xcirculaterequest.place == PlaceOnTop)
            XRaiseWindow(display, event.xcirculaterequest.window);
        else
            XLowerWindow(display, event.xcirculaterequest.window);
        break;
    default:
        break;
    }
}

} // namespace

MapGate::MapGate(const std::string& displayName, std::function<void()> beforeFirstMap)
    : action(std::move(beforeFirstMap))
{
    display = XOpenDisplay(displayName.c_str());
    if (!display) {
        why = "no connection to " + displayName;
        return;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask);
    // Has the server handle the selection, and report its error if it fails, before the mask is
    // read back.
    XSync(display, False);
    // One client at a time may hold the redirect: another's makes the selection fail.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, root, &attributes) || !(attributes.your_event_mask & SubstructureRedirectMask)) {
        why = "another window manager manages " + displayName;
        return;
    }
    if (pipe(wake) != 0) {
        why = "pipe failed";
        return;
    }
    serving = std::thread([this] { serve(); });
}

// The order matters: closing the write end wakes poll, the join waits for serve() to return, and
// only then may the read end and the connection go.
MapGate::~MapGate()
{
    if (wake[1] >= 0)
        close(wake[1]);
    if (serving.joinable())
        serving.join();
    if (wake[0] >= 0)
        close(wake[0]);
    if (display)
        XCloseDisplay(display);
}

void MapGate::serve()
{
    pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
    for (;;) {
        // Events Xlib has already queued no longer make the socket readable, so the queue is
        // emptied before poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapRequest) {
                if (!actionRan) {
                    action();
                    // Set after the action returns, so acted() is not true while it still runs.
                    actionRan = true;
                }
                XMapWindow(display, event.xmaprequest.window);
            } else {
                grant(display, event);
            }
        }
        XFlush(display);
        if (poll(ready, 2, -1) < 0 && errno != EINTR)
            return;
        if (ready[1].revents)
            return; // the write end is closed
    }
}

} // namespace PlayerTest
