#include "Rend/platform/PrimaryMonitor.h"

#include "Rend/platform/OwnConnection.h"
#include "Rend/platform/ScreenLayout.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace Rend {

namespace {

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;

const ScreenLayout::Crtc* litAt(const ScreenLayout& layout, RRCrtc id, int x, int y)
{
    const ScreenLayout::Crtc* crtc = layout.find(id);
    return crtc && crtc->mode != 0 && crtc->x == x && crtc->y == y ? crtc : nullptr;
}

// The output that SDL's display `index` shows: the primary where it stands there, else the
// first output, in the server's order, whose CRTC is lit at the display's origin (the order
// in which X's window layer lists its displays).
RROutput outputOf(Display* display, const ScreenLayout& layout, int index)
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0)
        return 0;
    const Window root = DefaultRootWindow(display);
    const Resources resources(XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (!resources)
        return 0;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    RROutput first = 0;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources.get(), resources->outputs[i]);
        if (!info)
            continue;
        const bool there = info->connection != RR_Disconnected && litAt(layout, info->crtc, bounds.x, bounds.y);
        XRRFreeOutputInfo(info);
        if (there && (resources->outputs[i] == primary || !first))
            first = resources->outputs[i];
        if (there && resources->outputs[i] == primary)
            break;
    }
    return first;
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
    for (const ScreenLayout::Crtc& crtc : layout.crtcs)
        for (RROutput output : crtc.outputs)
            if (output == primary && crtc.mode != 0) {
                if (const int index = displayAt(crtc.x, crtc.y); index >= 0) {
                    monitor.display = index;
                    monitor.output = outputOf(display, layout, index);
                    return monitor;
                }
            }
    monitor.output = outputOf(display, layout, 0);
    return monitor;
}

} // namespace Rend
