// HeavyFrames: shows that pass the load-time frame budget and the tally where drawn, yet
// draw one frame for many seconds, since their cost hangs on what a draw meets only when
// it runs (a uniform, a pixel's place, a texel, the time, a vertex stage, a layer bound, a
// shadow volume around the eye, a texture's size). Each is quick until kSlowStartSec of
// its music, then draws the slow frame: far past 10 s on any machine. Shared by the test
// that plays each under the frame watchdog and the benchmark that times its end.
#pragma once

#include "Player/support/PlayerProcess.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Show {
class ShowWriter;
}
namespace EFX {
class Track;
}

namespace PlayerTest {

constexpr float kSlowStartSec = 0.5f; // the heavy effects start here; nothing is drawn before

struct HeavyFrame {
    std::string name;
    // Adds the kind's resources, and its effects (over [kSlowStartSec, the track's end]) to the track.
    std::function<void(Show::ShowWriter&, EFX::Track&)> fill;
    // What the watchdog's message says the frame was doing: the node whose own work took the
    // time, `drawing node "specks" in scene "stage" in effect "scene1"`, or, where the time went
    // into the pixels the driver draws at the swap, the effects drawn: `the GPU drew effect "filter1"`.
    std::string node;
    // Its frame takes many times any limit a test sets, on any machine; false for a kind only
    // a few times as heavy as the weighing measured, which a benchmark times.
    bool surelyPastTheLimit = true;
};

inline void PrintTo(const HeavyFrame& kind, std::ostream* os)
{
    *os << kind.name;
}

const std::vector<HeavyFrame>& heavyFrames();

// "demo.ppc" in the player's folder: the kind over a track of 3 s with music a little longer.
void saveHeavyShow(const PlayerProcess& player, const HeavyFrame& kind);

} // namespace PlayerTest
