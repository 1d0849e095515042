// PrimaryMonitor: the monitor a full-screen show plays on. On X that is the primary monitor
// (XRandR's primary output) where one is set and lit, which need not stand at the screen's
// origin; elsewhere, with none set, or where it cannot be read, SDL's first display. Found
// once SDL's video has started, through a connection of its own that only reads.
#pragma once

namespace Rend {

struct PrimaryMonitor {
    int display = 0; // SDL's index

    static PrimaryMonitor find();
};

} // namespace Rend
