/*
 * Takes a snapshot of an X display's monitors and offers lookups, comparison and a printable form
 * of it. Only read() talks to the server; the other methods work on the stored values, so a layout
 * taken before a change can be compared with one taken after it.
 */
#include "Player/support/DisplayLayout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace PlayerTest {

// A 1024x768 monitor to the right of a 1920 pixel wide one gives "1024x768+1920+0".
std::string ScreenRect::text() const
{
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

bool ScreenRect::operator==(const ScreenRect& other) const
{
    return width == other.width && height == other.height && x == other.x && y == other.y;
}

const DisplayLayout::Monitor* DisplayLayout::showsMonitor() const
{
    // `primary` can name an output that is switched off. find() searches only the lit monitors, so
    // such a name gives null and the first lit one is used.
    const Monitor* primaryMonitor = primary.empty() ? nullptr : find(primary);
    return primaryMonitor ? primaryMonitor : monitors.empty() ? nullptr : &monitors.front();
}

// The pointer leads into `monitors`, so it holds only while this layout exists and its list is
// unchanged.
const DisplayLayout::Monitor* DisplayLayout::find(const std::string& output) const
{
    for (const Monitor& monitor : monitors)
        if (monitor.output == output)
            return &monitor;
    return nullptr;
}

double DisplayLayout::dpiAcross() const
{
    // 25.4 mm make an inch: 1920 pixels across 508 mm give 96 dpi.
    return widthMm > 0 ? width * 25.4 / widthMm : 0;
}

std::string DisplayLayout::text() const
{
    std::string said;
    for (const Monitor& monitor : monitors)
        said += monitor.output + (monitor.output == primary ? " (primary) " : " ") + monitor.place.text() + ", ";
    return said + "screen " + std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(widthMm) +
           "x" + std::to_string(heightMm) + " mm)";
}

bool DisplayLayout::operator==(const DisplayLayout& other) const
{
    // Equal sizes keep the index below within both lists. The order counts: the same monitors
    // listed differently make unequal layouts.
    if (monitors.size() != other.monitors.size())
        return false;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].output != other.monitors[i].output || monitors[i].place != other.monitors[i].place)
            return false;
    return primary == other.primary && width == other.width && height == other.height && widthMm == other.widthMm &&
           heightMm == other.heightMm;
}

std::optional<DisplayLayout> DisplayLayout::read(Display* display)
{
    const Window root = DefaultRootWindow(display);
    // The "Current" call returns what the server already knows, without the slow probing of
    // outputs that XRRGetScreenResources may set off. The smart pointers here and below free each
    // record on every way out, including `continue`.
    const std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (!resources)
        return std::nullopt;
    DisplayLayout layout;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    for (int i = 0; i < resources->noutput; ++i) {
        const std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> output(
            XRRGetOutputInfo(display, resources.get(), resources->outputs[i]), XRRFreeOutputInfo);
        if (!output)
            continue;
        const std::string name(output->name, static_cast<size_t>(output->nameLen));
        // Noted before the test for a CRTC, so that a primary output that is dark is still named.
        // With no primary set the server reports None, which matches no output, and the name stays
        // empty.
        if (resources->outputs[i] == primary)
            layout.primary = name;
        // An output without a CRTC shows no picture, whether or not a monitor is plugged in, so it
        // is not listed.
        if (!output->crtc)
            continue;
        const std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
            XRRGetCrtcInfo(display, resources.get(), output->crtc), XRRFreeCrtcInfo);
        // A CRTC without a mode is switched off and has no size to report.
        if (crtc && crtc->mode)
            layout.monitors.push_back(
                {name, {static_cast<int>(crtc->width), static_cast<int>(crtc->height), crtc->x, crtc->y}});
    }
    // The root window's geometry is the server's size now; the millimetres are the screen
    // record's.
    Window rootReturned = 0;
    // Position, border and depth go unused, but XGetGeometry writes through all of its pointers,
    // so each needs a variable.
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, root, &rootReturned, &x, &y, &width, &height, &border, &depth);
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.widthMm = DisplayWidthMM(display, DefaultScreen(display));
    layout.heightMm = DisplayHeightMM(display, DefaultScreen(display));
    return layout;
}

} // namespace PlayerTest
