#include "Rend/platform/ModeChanges.h"

namespace Rend {

namespace {

enum class Outcome { Unchanged, Cleared, Noted };

// One part's switch from `before` to `after`, given the record's entries for it (null when
// none): `foundNow` is what the record then holds as the part's first state.
template <typename Part>
Outcome notePart(const Part& before, const Part& after, const Part* found, const Part* left, Part& foundNow)
{
    if (before == after)
        return Outcome::Unchanged;
    const bool playersOwn = found && left && *left == before;
    if (playersOwn && *found == after)
        return Outcome::Cleared;
    foundNow = playersOwn ? *found : before;
    return Outcome::Noted;
}

} // namespace

void ModeChanges::note(const ScreenLayout& before, const ScreenLayout& after, unsigned width, unsigned height)
{
    for (const ScreenLayout::Crtc& now : after.crtcs) {
        const ScreenLayout::Crtc* was = before.find(now.id);
        // A switch refused part way may leave the output it was setting dark.
        const bool leftDark = was && was->mode != 0 && now.mode == 0;
        if (!was || (!leftDark && (now.width != width || now.height != height)))
            continue; // a CRTC that came with the switch, or shows what the switch did not set
        ScreenLayout::Crtc first;
        switch (notePart(*was, now, found.find(now.id), left.find(now.id), first)) {
        case Outcome::Unchanged:
            break;
        case Outcome::Cleared:
            found.erase(now.id);
            left.erase(now.id);
            break;
        case Outcome::Noted:
            found.set(first);
            left.set(now);
            break;
        }
    }
    if (!before.size || !after.size || after.size->width != static_cast<int>(width) ||
        after.size->height != static_cast<int>(height))
        return;
    ScreenLayout::Size first;
    switch (notePart(*before.size, *after.size, found.size ? &*found.size : nullptr,
                     left.size ? &*left.size : nullptr, first)) {
    case Outcome::Unchanged:
        break;
    case Outcome::Cleared:
        found.size.reset();
        left.size.reset();
        break;
    case Outcome::Noted:
        found.size = first;
        left.size = after.size;
        break;
    }
}

ScreenLayout ModeChanges::undoing(const ScreenLayout& now) const
{
    ScreenLayout result;
    for (const ScreenLayout::Crtc& playersState : left.crtcs)
        if (const ScreenLayout::Crtc* current = now.find(playersState.id); current && *current == playersState)
            result.set(*found.find(playersState.id));
    if (left.size && now.size && *now.size == *left.size)
        result.size = found.size;
    return result;
}

} // namespace Rend
