// RestorePlan: the steps that make a screen showing `now` show the parts of `wanted` (a
// partial ScreenLayout), fitted to the screen as others left it, sizing the screen as xrandr
// does: it grows to hold every CRTC that will be lit, it takes a smaller size only where
// `wanted` names one, and a CRTC goes off only to be set again in the same plan, where the
// screen shrinks past it. A part that would turn a lit CRTC off is left out: putting a layout
// back never leaves an output dark. Pure data; talks to no display.
#pragma once

#include "Rend/platform/ScreenLayout.h"

#include <optional>
#include <vector>

namespace Rend {

struct RestorePlan {
    std::vector<RRCrtc> switchOff;          // first: lit CRTCs the new size no longer holds
    std::optional<ScreenLayout::Size> size; // then the screen's size, where it changes
    std::vector<ScreenLayout::Crtc> set;    // then each CRTC that changes
    ScreenLayout result;                    // the whole screen once the steps are done

    static RestorePlan make(const ScreenLayout& now, const ScreenLayout& wanted);

    bool empty() const { return set.empty() && !size; }
};

} // namespace Rend
