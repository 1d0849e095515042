/*
 * Uses two connections: its own for change events and monitor rectangles, SDL's for the window's
 * geometry and its move. poll() drains the events and calls fit() at most once, however many
 * changes came in.
 */
#include "Rend/platform/MonitorWatch.h"

#include "Rend/platform/MonitorRects.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <optional>

namespace Rend {

MonitorWatch::MonitorWatch(SDL_Window* shown) : window(shown)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    connection = std::make_unique<QuietConnection>();
    int errorBase = 0;
    if (!*connection || !XRRQueryExtension(connection->get(), &screenChangeEvent, &errorBase)) {
        connection.reset();
        return;
    }
    // Selected before the first fit, so a change that comes during it still raises an event.
    XRRSelectInput(connection->get(), DefaultRootWindow(connection->get()), RRScreenChangeNotifyMask);
    fit(); // what changed before the watch began
}

MonitorWatch::~MonitorWatch() = default;

void MonitorWatch::poll()
{
    if (!connection)
        return;
    Display* display = connection->get();
    bool changed = false;
    // XNextEvent waits when the queue is empty, so it is called only while events are pending.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Brings Xlib's record of the screen's size on this connection up to date.
        XRRUpdateConfiguration(&event);
        changed = changed || event.type == screenChangeEvent + RRScreenChangeNotify;
    }
    if (changed)
        fit();
}

void MonitorWatch::fit()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = connection->get();
    Window root = None, child = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The geometry's position is relative to the parent window; translating the corner (0, 0)
    // replaces it with root coordinates, which monitor rectangles use.
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(info.info.x11.display, info.info.x11.window, root, 0, 0, &x, &y, &child))
        return;
    std::optional<MonitorRect> monitor = primaryMonitorRect(display);
    if (!monitor)
        monitor = monitorRectAt(display, x, y);
    // A window that already fits gets no request.
    if (!monitor || *monitor == MonitorRect{x, y, int(width), int(height)})
        return;
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, monitor->x, monitor->y, unsigned(monitor->width),
                      unsigned(monitor->height));
    // Sends the move now instead of leaving it in SDL's output buffer.
    XFlush(info.info.x11.display);
}

} // namespace Rend
