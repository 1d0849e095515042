// ModeChanges: what the player's own mode switches changed on the screen, part by part (each
// CRTC, the screen's size): as each part was before the player first changed it, and as the
// player last left it. The display guard keeps it and, once the player has ended, puts back
// only the parts still as the player left them: what the user, another program or a plugged
// output changed meanwhile stays. Pure data; talks to no display.
#pragma once

#include "Rend/platform/ScreenLayout.h"

namespace Rend {

class ModeChanges {
public:
    // A switch of the player's to a mode of `width` x `height` took the screen from `before`
    // to `after` (whole layouts). Only the parts it could have set count: a CRTC that shows
    // a mode of that size now, or that it left dark (a switch the server refused part way),
    // and the screen's size where it is that size. What else changed
    // meanwhile is someone else's doing (another player giving the desktop its mode back, a
    // user). A part that the player had changed before, and left so, keeps its first state:
    // the switch back to it clears the part. A part that someone else had changed in between
    // counts from `before`, so that their state is what comes back.
    void note(const ScreenLayout& before, const ScreenLayout& after, unsigned width, unsigned height);

    // The parts to put back on a screen that shows `now`: those still as the player left them.
    ScreenLayout undoing(const ScreenLayout& now) const;

    bool empty() const { return left.empty(); }

private:
    ScreenLayout found; // each changed part as it was before
    ScreenLayout left;  // the same parts as the player left them
};

} // namespace Rend
