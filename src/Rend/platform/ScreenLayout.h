// ScreenLayout: an X screen's XRandR configuration (the screen's size and each CRTC's mode,
// place, rotation and outputs), read and put back through the caller's own connection.
// Needs XRandR 1.2; draws nothing. Only the display guard uses it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

namespace Rend {

class ScreenLayout {
public:
    // The display's current layout; empty when it has no XRandR 1.2.
    static ScreenLayout read(Display* display);

    bool empty() const { return crtcs.empty(); }
    bool operator==(const ScreenLayout& other) const;
    bool operator!=(const ScreenLayout& other) const { return !(*this == other); }

    // Makes the display's layout this one where it differs, with the server grabbed so that
    // no client sees it half done. A CRTC that no longer exists is left alone.
    void restore(Display* display) const;

private:
    struct Crtc {
        RRCrtc id = 0;
        RRMode mode = 0; // 0: off
        int x = 0, y = 0;
        Rotation rotation = RR_Rotate_0;
        std::vector<RROutput> outputs;
        bool operator==(const Crtc& other) const;
    };

    const Crtc* find(RRCrtc id) const;

    int width = 0, height = 0;     // pixels
    int widthMm = 0, heightMm = 0; // as the screen reported them when read
    std::vector<Crtc> crtcs;
};

} // namespace Rend
