#include "Rend/platform/PrimaryMonitor.h"

#include "Rend/platform/OwnConnection.h"
#include "Rend/platform/ScreenLayout.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace Rend {

namespace {

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;

bool litAt(const ScreenLayout::Crtc* crtc, int x, int y)
{
    return crtc && crtc->mode != 0 && crtc->x == x && crtc->y == y;
}

// The first output, in the server's order, whose CRTC is lit at SDL's display `index`'s
// origin: the display SDL lists there (X's window layer lists outputs in that order).
RROutput outputOf(Display* display, const ScreenLayout& layout, int index)
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0)
        return 0;
    const Resources resources(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)),
                              XRRFreeScreenResources);
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources.get(), resources->outputs[i]);
        if (!info)
            continue;
        const bool there = info->connection != RR_Disconnected && litAt(layout.find(info->crtc), bounds.x, bounds.y);
        XRRFreeOutputInfo(info);
        if (there)
            return resources->outputs[i];
    }
    return 0;
}

// SDL's display that stands at (x, y); -1 when none does.
int displayAt(int x, int y)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == x && bounds.y == y)
            return i;
    }
    return -1;
}

} // namespace

PrimaryMonitor PrimaryMonitor::find()
{
    PrimaryMonitor monitor;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return monitor;
    const OwnConnection own;
    if (!own)
        return monitor;
    Display* display = own.get();
    const ScreenLayout layout = ScreenLayout::read(display);
    if (layout.empty())
        return monitor;
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    if (const ScreenLayout::Crtc* crtc = primary ? layout.driving(primary) : nullptr; crtc && crtc->mode != 0)
        if (const int index = displayAt(crtc->x, crtc->y); index >= 0)
            return {index, primary};
    monitor.output = outputOf(display, layout, 0);
    return monitor;
}

} // namespace Rend
