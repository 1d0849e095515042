/*
 * Finds the process that owns a window from its _NET_WM_PID property, with 0 as the answer when
 * that is absent or not a single 32-bit item.
 */
#include "Rend/platform/WindowOwner.h"

#include <X11/Xatom.h>

namespace Rend {

unsigned long windowProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom typeFound = 0;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* value = nullptr;
    unsigned long item = 0;
    // Xlib delivers format 32 items as unsigned long, even where that has 64 bits.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &typeFound, &format, &items, &bytesLeft,
                           &value) == Success &&
        value && format == 32 && items == 1)
        item = *reinterpret_cast<unsigned long*>(value);
    if (value)
        XFree(value);
    return item;
}

pid_t windowOwner(Display* display, Window window, Atom pidAtom)
{
    return static_cast<pid_t>(windowProperty(display, window, pidAtom, XA_CARDINAL));
}

pid_t windowOwner(Display* display, Window window)
{
    // True creates no atom: an unknown name gives 0.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    return pidAtom ? windowOwner(display, window, pidAtom) : 0;
}

} // namespace Rend
