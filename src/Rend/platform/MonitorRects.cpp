/*
 * Reads monitor rectangles in steps: check the XRandR version, fetch the screen's resources, then
 * ask for a CRTC. Each reply is held by a pointer that frees it with XRandR's own function, and a
 * null reply ends in "no rectangle" or is passed over. Both public functions share litRect(), so a
 * dark CRTC counts for neither.
 */
#include "Rend/platform/MonitorRects.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace Rend {

namespace {

template <typename T> using XrrOwned = std::unique_ptr<T, void (*)(T*)>;

bool hasXRandR(Display* display, int minor)
{
    int eventBase = 0, errorBase = 0, major = 0, found = 0;
    // With `minor` 3, version 1.2 fails while 1.3 and 2.0 pass.
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &found) &&
           (major > 1 || (major == 1 && found >= minor));
}

using Resources = XrrOwned<XRRScreenResources>;

Resources screenResources(Display* display)
{
    // The "Current" request returns what the server already knows instead of probing the outputs,
    // which can be slow.
    return Resources(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)), XRRFreeScreenResources);
}

// The CRTC's rectangle where it is lit.
std::optional<MonitorRect> litRect(Display* display, XRRScreenResources* resources, RRCrtc crtc)
{
    if (crtc == None)
        return std::nullopt;
    const XrrOwned<XRRCrtcInfo> info(XRRGetCrtcInfo(display, resources, crtc), XRRFreeCrtcInfo);
    if (!info || info->mode == None || info->width == 0 || info->height == 0)
        return std::nullopt;
    return MonitorRect{info->x, info->y, int(info->width), int(info->height)};
}

} // namespace

std::optional<MonitorRect> primaryMonitorRect(Display* display)
{
    if (!hasXRandR(display, 3))
        return std::nullopt;
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    // With no primary the empty pointer takes the same way out as a failed request.
    const Resources resources = primary != None ? screenResources(display) : Resources(nullptr, XRRFreeScreenResources);
    if (!resources)
        return std::nullopt;
    const XrrOwned<XRROutputInfo> output(XRRGetOutputInfo(display, resources.get(), primary), XRRFreeOutputInfo);
    return output ? litRect(display, resources.get(), output->crtc) : std::nullopt;
}

std::optional<MonitorRect> monitorRectAt(Display* display, int x, int y)
{
    if (!hasXRandR(display, 2))
        return std::nullopt;
    const Resources resources = screenResources(display);
    for (int i = 0; resources && i < resources->ncrtc; ++i) {
        const std::optional<MonitorRect> rect = litRect(display, resources.get(), resources->crtcs[i]);
        // The right and bottom edges are outside: a monitor 1920 wide at 0 holds x from 0 to 1919,
        // and 1920 belongs to a neighbour.
        if (rect && x >= rect->x && y >= rect->y && x < rect->x + rect->width && y < rect->y + rect->height)
            return rect;
    }
    return std::nullopt;
}

} // namespace Rend
