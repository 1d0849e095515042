// windowOwner: the process that says it made an X window (its _NET_WM_PID), for the display
// guard, which hides the player's windows, and for tests that look for them; and
// windowProperty, the one 32-bit item such a property holds.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

namespace Rend {

// The one 32-bit item of the window's property `property` of type `type`, or 0 when it has
// no such item.
unsigned long windowProperty(Display* display, Window window, Atom property, Atom type);

// The window's owner by the interned _NET_WM_PID atom, or 0 when the window does not say.
pid_t windowOwner(Display* display, Window window, Atom pidAtom);

// The same, interning the atom: 0 too while no client has named it.
pid_t windowOwner(Display* display, Window window);

} // namespace Rend
