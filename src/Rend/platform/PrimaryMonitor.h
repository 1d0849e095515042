// PrimaryMonitor: the monitor a full-screen show plays on. On X that is the primary monitor
// (XRandR's primary output) where one is set and lit, which need not stand at the screen's
// origin; elsewhere, or with none set, SDL's first display. Found once SDL's video has
// started, through a connection of its own.
#pragma once

namespace Rend {

struct PrimaryMonitor {
    int display = 0;          // SDL's index
    unsigned long output = 0; // its XRandR output; 0: not known (not X, no XRandR 1.2)

    static PrimaryMonitor find();
};

} // namespace Rend
