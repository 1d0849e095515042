#include "Rend/platform/WindowOwner.h"

#include <X11/Xatom.h>

namespace Rend {

pid_t windowOwner(Display* display, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* value = nullptr;
    pid_t owner = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &bytesLeft,
                           &value) == Success &&
        value && format == 32 && items == 1)
        owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value));
    if (value)
        XFree(value);
    return owner;
}

pid_t windowOwner(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    return pidAtom ? windowOwner(display, window, pidAtom) : 0;
}

} // namespace Rend
