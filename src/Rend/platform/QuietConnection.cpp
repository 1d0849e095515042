#include "Rend/platform/QuietConnection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>

namespace Rend {

namespace {

// The open quiet connections, and the handler in place before the first of them opened.
std::array<Display*, 4> quiet{};
XErrorHandler previousHandler = nullptr;

int dropQuietErrors(Display* display, XErrorEvent* event)
{
    if (std::find(quiet.begin(), quiet.end(), display) != quiet.end() || !previousHandler)
        return 0;
    return previousHandler(display, event);
}

} // namespace

QuietConnection::QuietConnection()
{
    const auto free = std::find(quiet.begin(), quiet.end(), nullptr);
    if (free == quiet.end())
        return; // more at once than any caller opens: none
    display = XOpenDisplay(nullptr);
    if (!display)
        return;
    if (std::all_of(quiet.begin(), quiet.end(), [](Display* d) { return d == nullptr; }))
        previousHandler = XSetErrorHandler(dropQuietErrors);
    *free = display;
}

QuietConnection::~QuietConnection()
{
    if (!display)
        return;
    XSync(display, False);
    *std::find(quiet.begin(), quiet.end(), display) = nullptr;
    if (std::all_of(quiet.begin(), quiet.end(), [](Display* d) { return d == nullptr; }))
        XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
}

} // namespace Rend
