#include "Rend/platform/OwnConnection.h"

namespace Rend {

namespace {

Display* ownDisplay = nullptr;
XErrorHandler passOn = nullptr;

int ignoreOwnErrors(Display* display, XErrorEvent* event)
{
    if (display == ownDisplay || !passOn)
        return 0;
    return passOn(display, event);
}

} // namespace

OwnConnection::OwnConnection() : display(XOpenDisplay(nullptr))
{
    if (!display)
        return;
    ownDisplay = display;
    previous = XSetErrorHandler(ignoreOwnErrors);
    passOn = previous;
}

OwnConnection::~OwnConnection()
{
    if (!display)
        return;
    XSync(display, False); // its last errors come while its handler is in place
    XSetErrorHandler(previous);
    ownDisplay = nullptr;
    passOn = nullptr;
    XCloseDisplay(display);
}

} // namespace Rend
