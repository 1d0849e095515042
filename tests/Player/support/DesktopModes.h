// DesktopModes: what the display tests do to an X server with XRandR (see XorgServer): the
// user's own changes of its monitors through xrandr, and the show they play (a tunnel). Test
// support only.
#pragma once

#include <string>

namespace PlayerTest {

class PlayerProcess;

// Runs xrandr on the display named `displayName` with `arguments`, as a user does at a
// terminal; false, with what it wrote in `why`, when it fails.
bool runXrandr(const std::string& displayName, const std::string& arguments, std::string& why);

// A tunnel of coloured clouds for 3 s of music, which ends by itself; without music its first
// frame is drawn again and again until the player is ended.
void writeTunnelShow(const PlayerProcess& player, bool withMusic);

} // namespace PlayerTest
