// Hand-written screens for the display guard's pure parts (ModeChanges, RestorePlan), as the
// test X server shows them: modes named by their width, two monitors (CRTCs with an output
// each), and a check that a server could hold a layout. Test support only.
#pragma once

#include "Rend/platform/ScreenLayout.h"

#include <string>

namespace RendTest {

using Rend::ScreenLayout;

// The desktop's mode, the show's, a user's choice.
constexpr RRMode kDesktop = 1920, kShow = 1024, kOther = 800;
constexpr RRCrtc kFirst = 61, kSecond = 62;
constexpr RROutput kFirstOutput = 71, kSecondOutput = 72;

inline unsigned heightOf(RRMode mode)
{
    return mode == kDesktop ? 1080 : mode == kShow ? 768 : mode == kOther ? 600 : 0;
}

// A CRTC of the given monitor showing `mode` at (x, y), driving its output; off for mode 0.
inline ScreenLayout::Crtc crtc(RRCrtc id, RRMode mode, int x = 0, int y = 0)
{
    if (!mode)
        return {id, 0, 0, 0, RR_Rotate_0, {}, 0, 0};
    return {id, mode, x, y, RR_Rotate_0, {id == kFirst ? kFirstOutput : kSecondOutput}, static_cast<unsigned>(mode),
            heightOf(mode)};
}

// A screen of `width` x `height` (at 0.25 mm a pixel) whose first monitor shows `first` at
// the origin and whose second shows `second` at `secondX` (0: off).
inline ScreenLayout screen(int width, int height, RRMode first, RRMode second = 0, int secondX = 0)
{
    ScreenLayout layout;
    layout.crtcs = {crtc(kFirst, first), crtc(kSecond, second, secondX)};
    layout.size = ScreenLayout::Size{width, height, width / 4, height / 4};
    return layout;
}

// One monitor showing `mode`, the screen at its size.
inline ScreenLayout single(RRMode mode)
{
    return screen(static_cast<int>(mode), static_cast<int>(heightOf(mode)), mode);
}

// Empty when a server could hold `layout`: every lit CRTC inside the screen; else what is not.
inline std::string unholdable(const ScreenLayout& layout)
{
    std::string why;
    for (const ScreenLayout::Crtc& c : layout.crtcs)
        if (c.mode && layout.size &&
            (c.x + static_cast<int>(c.width) > layout.size->width || c.y + static_cast<int>(c.height) > layout.size->height))
            why += "CRTC " + std::to_string(c.id) + " reaches past the screen; ";
    return why;
}

} // namespace RendTest
