// ScreenLayout: an X screen's XRandR configuration (the screen's size and each CRTC's mode,
// place, rotation and outputs), read and put back through the caller's own connection. A
// layout may hold only part of a screen: some CRTCs, with or without the size; putting it
// back changes those parts alone. Needs XRandR 1.2; draws nothing. Only the display guard
// uses it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <optional>
#include <string>
#include <vector>

namespace Rend {

struct ScreenLayout {
    struct Crtc {
        RRCrtc id = 0;
        RRMode mode = 0; // 0: off
        int x = 0, y = 0;
        Rotation rotation = RR_Rotate_0;
        std::vector<RROutput> outputs;
        unsigned width = 0, height = 0; // what the mode shows, as rotated; 0 while off
        bool operator==(const Crtc& other) const;
        bool operator!=(const Crtc& other) const { return !(*this == other); }
    };

    struct Size {
        int width = 0, height = 0;     // pixels
        int widthMm = 0, heightMm = 0; // as the server had them when read
        Size scaledTo(int newWidth, int newHeight) const; // those pixels at this size's density
        // These pixels at the density `reference` has: with this size's own millimetres where
        // they are that density as closely as the reference's whole millimetres tell it (a
        // larger screen tells it more closely), else with the reference's scaled.
        Size atDensityOf(const Size& reference) const;
        bool operator==(const Size& other) const { return width == other.width && height == other.height; }
        bool operator!=(const Size& other) const { return !(*this == other); }
    };

    // The display's current layout, whole; empty when it has no XRandR 1.2.
    static ScreenLayout read(Display* display);

    bool empty() const { return crtcs.empty() && !size; }
    bool operator==(const ScreenLayout& other) const { return size == other.size && crtcs == other.crtcs; }
    bool operator!=(const ScreenLayout& other) const { return !(*this == other); }

    const Crtc* find(RRCrtc id) const;
    const Crtc* driving(RROutput output) const; // the CRTC that drives the output; null: none
    void set(const Crtc& crtc); // adds it, or replaces the one of its id
    void erase(RRCrtc id);

    // Makes the display show this layout's parts where they differ, fitted to the screen as
    // it is now (RestorePlan), with the server grabbed so that no client sees it half done.
    // Each step's result is checked and the layout read back: a CRTC that did not take its
    // part is set again as it was (lit at the mode it showed, the screen grown to hold it).
    // Returns a line for each part that could not be put back, naming its output and why. A
    // CRTC that no longer exists is left alone.
    std::vector<std::string> restore(Display* display) const;

    std::optional<Size> size; // none: the screen's size is not part of this layout
    std::vector<Crtc> crtcs;
};

} // namespace Rend
