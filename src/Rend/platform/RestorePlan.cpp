#include "Rend/platform/RestorePlan.h"

#include <algorithm>

namespace Rend {

namespace {

bool lit(const ScreenLayout::Crtc& crtc)
{
    return crtc.mode != 0;
}

bool fits(const ScreenLayout::Crtc& crtc, const ScreenLayout::Size& size)
{
    return crtc.x + static_cast<int>(crtc.width) <= size.width && crtc.y + static_cast<int>(crtc.height) <= size.height;
}

// `size` with millimetres at the density the screen has `now`. A size asked for keeps its own
// where they are that density: a window layer rounds millimetres, and a round trip must not
// wear them down.
ScreenLayout::Size millimetresFor(const ScreenLayout::Size& size, const ScreenLayout::Size& now,
                                  const std::optional<ScreenLayout::Size>& asked)
{
    if (asked && *asked == size)
        return asked->atDensityOf(now);
    return now.scaledTo(size.width, size.height);
}

} // namespace

RestorePlan RestorePlan::make(const ScreenLayout& now, const ScreenLayout& wanted)
{
    RestorePlan plan;
    plan.result = now;
    for (const ScreenLayout::Crtc& part : wanted.crtcs) {
        const ScreenLayout::Crtc* current = now.find(part.id);
        if (!current || *current == part || (lit(*current) && !lit(part)))
            continue; // gone, already so, or a lit output to be darkened
        plan.set.push_back(part);
        plan.result.set(part);
    }
    if (!now.size)
        return plan;

    // The screen holds every CRTC that will be lit; it shrinks only to a size asked for.
    ScreenLayout::Size size = wanted.size ? *wanted.size : *now.size;
    for (const ScreenLayout::Crtc& crtc : plan.result.crtcs)
        if (lit(crtc)) {
            size.width = std::max(size.width, crtc.x + static_cast<int>(crtc.width));
            size.height = std::max(size.height, crtc.y + static_cast<int>(crtc.height));
        }
    size = millimetresFor(size, *now.size, wanted.size);
    plan.result.size = size;
    if (size == *now.size)
        return plan;
    plan.size = size;
    for (const ScreenLayout::Crtc& part : plan.set)
        if (const ScreenLayout::Crtc* current = now.find(part.id); lit(*current) && !fits(*current, size))
            plan.switchOff.push_back(part.id);
    return plan;
}

} // namespace Rend
