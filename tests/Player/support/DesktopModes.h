// DesktopModes: what the display-mode tests do to and read from an X server with XRandR (see
// XorgServer): its current mode, a switch as a user's display settings make it, and the show
// they play (a tunnel). Test support only.
#pragma once

#include <string>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

class PlayerProcess;

// The mode of the first CRTC that shows one, as "WxH"; "off" when none does.
std::string currentMode(_XDisplay* display);

// Sets the first CRTC that shows a mode to the named one and, with `resizeScreen`, the screen
// to its size at the density it has, as a user's display settings do (a program setting a
// smaller full-screen mode may leave the screen as it is). The CRTC goes off first: the screen
// may not shrink under it, nor a mode grow past the screen.
void setMode(_XDisplay* display, const std::string& name, bool resizeScreen = true);

// What the output named `output` ("DUMMY1") shows: "WxH+X+Y", or "off".
std::string outputState(_XDisplay* display, const std::string& output);

// The screen's size, "WxH".
std::string screenSize(_XDisplay* display);

// The screen's density in dots per inch, as xdpyinfo shows it: the millimetres a fresh
// connection to `displayName` is told (a connection keeps those it opened with) against the
// screen's size then. Zero where the server cannot be reached.
struct ScreenDensity {
    double x = 0, y = 0;
};
ScreenDensity screenDensity(const std::string& displayName);

// Runs xrandr on the display named `displayName` with `arguments`, as a user does at a
// terminal; false, with what it wrote in `why`, when it fails.
bool runXrandr(const std::string& displayName, const std::string& arguments, std::string& why);

// A tunnel of coloured clouds for 3 s of music, which ends by itself; without music its first
// frame is drawn again and again until the player is ended.
void writeTunnelShow(const PlayerProcess& player, bool withMusic);

} // namespace PlayerTest
