// ModeChanges: what the player's own mode switches changed on the screen, part by part (each
// CRTC's mode, the screen's size): as each part was before the player first changed it, and
// as the player last left it. The display guard keeps it and, once the player has ended, puts
// back only the parts still as the player left them: what the user, another program or a
// plugged output changed meanwhile stays. A CRTC's place is never the player's (a switch sets
// a mode where the CRTC stands): a monitor the user moved gets its mode back where it is now.
// Pure data; talks to no display.
#pragma once

#include "Rend/platform/ScreenLayout.h"

namespace Rend {

class ModeChanges {
public:
    // A switch of the player's, to a mode of `width` x `height` on the monitor of `output` (0:
    // any), took the screen from `before` to `after` (whole layouts). Only the parts it could
    // have set count: the CRTC that drove the output as the switch started, where it shows a
    // mode of that size now or was left dark (a switch the server refused part way), and the
    // screen's size where it is that size. What else changed meanwhile is someone else's doing
    // (a user setting another monitor, another player giving the desktop its mode back). A
    // part that the player had changed before, and left so, keeps its first state: the switch
    // back to it clears the part. A part that someone else had changed in between counts from
    // `before`, so that their state is what comes back.
    void note(const ScreenLayout& before, const ScreenLayout& after, unsigned width, unsigned height,
              RROutput output = 0);

    // The parts to put back on a screen that shows `now`: those still as the player left them.
    ScreenLayout undoing(const ScreenLayout& now) const;

    bool empty() const { return left.empty(); }

private:
    void noteCrtc(const ScreenLayout::Crtc& before, const ScreenLayout::Crtc& after);
    void noteSize(const ScreenLayout::Size& before, const ScreenLayout::Size& after);

    ScreenLayout found; // each changed part as it was before (a CRTC at its last lit place)
    ScreenLayout left;  // the same parts as the player left them
};

} // namespace Rend
