/*
 * Keeps two partial layouts in step, holding the same CRTCs: first states and last ones. note()
 * picks the parts a switch can have set and passes them to noteCrtc() and noteSize(), which add,
 * extend or clear a pair. undoing() compares the last states with the screen and gives the first
 * ones where they still match.
 */
#include "Rend/platform/ModeChanges.h"

namespace Rend {

namespace {

bool lit(const ScreenLayout::Crtc& crtc)
{
    return crtc.mode != 0;
}

// Whether two states of a CRTC show the same, wherever they stand.
bool showSame(const ScreenLayout::Crtc& a, const ScreenLayout::Crtc& b)
{
    if (!lit(a) || !lit(b))
        return lit(a) == lit(b);
    return a.mode == b.mode && a.rotation == b.rotation && a.outputs == b.outputs;
}

} // namespace

void ModeChanges::note(const ScreenLayout& before, const ScreenLayout& after, unsigned width, unsigned height,
                       RROutput output)
{
    // If nothing drove the output this is null, no lit CRTC matches it below, and only the size
    // can be noted.
    const ScreenLayout::Crtc* switched = output ? before.driving(output) : nullptr;
    for (const ScreenLayout::Crtc& now : after.crtcs) {
        const ScreenLayout::Crtc* was = before.find(now.id);
        if (!was || !lit(*was) || (output && was != switched))
            continue; // not the monitor switched
        const bool leftDark = !lit(now); // a switch refused part way
        if (leftDark || (now.width == width && now.height == height))
            noteCrtc(*was, now);
    }
    if (before.size && after.size && after.size->width == static_cast<int>(width) &&
        after.size->height == static_cast<int>(height))
        noteSize(*before.size, *after.size);
}

void ModeChanges::noteCrtc(const ScreenLayout::Crtc& before, const ScreenLayout::Crtc& after)
{
    if (showSame(before, after))
        return;
    const ScreenLayout::Crtc* first = found.find(after.id);
    const ScreenLayout::Crtc* last = left.find(after.id);
    // The chain goes on only if this switch started from what the last one left.
    const bool playersOwn = first && last && showSame(*last, before);
    if (playersOwn && showSame(*first, after)) {
        found.erase(after.id);
        left.erase(after.id);
        return;
    }
    // A copy, since `first` points into the layout that set() changes.
    ScreenLayout::Crtc firstNow = playersOwn ? *first : before;
    firstNow.x = before.x; // where the monitor stood when last lit: the user's place
    firstNow.y = before.y;
    found.set(firstNow);
    left.set(after);
}

void ModeChanges::noteSize(const ScreenLayout::Size& before, const ScreenLayout::Size& after)
{
    if (before == after)
        return;
    const bool playersOwn = found.size && left.size && *left.size == before;
    if (playersOwn && *found.size == after) {
        found.size.reset();
        left.size.reset();
        return;
    }
    // Switching 1920 to 1280 to 800 keeps 1920 in `found` and moves `left` on to 800.
    if (!playersOwn)
        found.size = before;
    left.size = after;
}

ScreenLayout ModeChanges::undoing(const ScreenLayout& now) const
{
    ScreenLayout result;
    for (const ScreenLayout::Crtc& playersState : left.crtcs) {
        const ScreenLayout::Crtc* current = now.find(playersState.id);
        if (!current || !showSame(*current, playersState))
            continue;
        // Both layouts gain and lose ids together, so this lookup finds its CRTC.
        ScreenLayout::Crtc wanted = *found.find(playersState.id);
        if (lit(*current)) { // moved, maybe: its mode comes back where it stands
            wanted.x = current->x;
            wanted.y = current->y;
        }
        result.set(wanted);
    }
    if (left.size && now.size && *now.size == *left.size)
        result.size = found.size;
    return result;
}

} // namespace Rend
