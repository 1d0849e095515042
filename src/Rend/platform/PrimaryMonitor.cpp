#include "Rend/platform/PrimaryMonitor.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <memory>
#include <optional>

namespace Rend {

namespace {

template <typename T> using XrrOwned = std::unique_ptr<T, void (*)(T*)>;

// find()'s connection, and the error handler in place before it: X errors on that connection
// (an output gone between two requests) are no reason to end; others go on as before.
Display* reading = nullptr;
XErrorHandler previousHandler = nullptr;

int ignoreReadingErrors(Display* display, XErrorEvent* event)
{
    if (display == reading || !previousHandler)
        return 0;
    return previousHandler(display, event);
}

// Where the primary output's CRTC stands; none where no primary is set, it is not lit, or
// the server has no XRandR 1.3 (which brought the primary output).
std::optional<SDL_Point> primaryOrigin(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3))
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary == None)
        return std::nullopt;
    const XrrOwned<XRRScreenResources> resources(XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (!resources)
        return std::nullopt;
    const XrrOwned<XRROutputInfo> output(XRRGetOutputInfo(display, resources.get(), primary), XRRFreeOutputInfo);
    if (!output || output->crtc == None)
        return std::nullopt;
    const XrrOwned<XRRCrtcInfo> crtc(XRRGetCrtcInfo(display, resources.get(), output->crtc), XRRFreeCrtcInfo);
    if (!crtc || crtc->mode == None)
        return std::nullopt;
    return SDL_Point{crtc->x, crtc->y};
}

// SDL's display that stands at `origin`; 0 when none does.
int displayAt(const SDL_Point& origin)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == origin.x && bounds.y == origin.y)
            return i;
    }
    return 0;
}

} // namespace

PrimaryMonitor PrimaryMonitor::find()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return {};
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    reading = display;
    previousHandler = XSetErrorHandler(ignoreReadingErrors);
    const std::optional<SDL_Point> origin = primaryOrigin(display);
    XSync(display, False); // any error still on its way lands while the handler is in place
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    reading = nullptr;
    return {origin ? displayAt(*origin) : 0};
}

} // namespace Rend
