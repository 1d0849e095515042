// DisplayLayout: what an X display's monitors look like through XRandR, as a test reads it:
// each lit monitor's output, mode and place, the primary, and the screen's size in pixels
// and millimetres. Test support only.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

// A rectangle on the screen, written "WxH+X+Y" as xrandr writes a monitor's place.
struct ScreenRect {
    int width = 0, height = 0, x = 0, y = 0;
    std::string text() const;
    bool operator==(const ScreenRect& other) const;
    bool operator!=(const ScreenRect& other) const { return !(*this == other); }
};

struct DisplayLayout {
    struct Monitor {
        std::string output; // "DUMMY0"
        ScreenRect place;   // its mode's size where its CRTC stands
    };
    std::vector<Monitor> monitors; // the lit ones, in XRandR's order of outputs
    std::string primary;           // the primary output's name; empty: none set
    int width = 0, height = 0;     // the screen, in pixels
    int widthMm = 0, heightMm = 0; // and in millimetres

    // The monitor a full-screen show plays on: the primary where one is set and lit, else
    // the first lit one (SDL's first display); null when none is lit.
    const Monitor* showsMonitor() const;
    const Monitor* find(const std::string& output) const;
    double dpiAcross() const; // 0 where the millimetres are not known
    std::string text() const;
    bool operator==(const DisplayLayout& other) const;
    bool operator!=(const DisplayLayout& other) const { return !(*this == other); }

    // The layout as the server has it now, with the millimetres `display` was last told
    // (its screen record, which XRRUpdateConfiguration keeps up to date); none without
    // XRandR 1.2.
    static std::optional<DisplayLayout> read(_XDisplay* display);
};

} // namespace PlayerTest
