// DisplayGuard: a watcher process, started with the player, that puts the X display's mode
// back however the player ends (the show's end, an error, a signal, SIGKILL, a crash): a
// mode set through XRandR outlives the client that set it. It is the player's own program
// exec'd afresh with a mark in its environment, in a session of its own, with its own X
// connection; it takes no lock of the player. It records the layout before the player's
// window is made, then waits on a socket from the player, which the kernel closes however
// the player ends, and puts the layout back if it changed. It also shows the watchdog's
// last-resort box, with the mode put back first. Without an X display with XRandR 1.2 there
// is no guard and the player goes on as before.
#pragma once

namespace Rend {

class DisplayGuard {
public:
    static constexpr const char* kVariable = "PLAYER_DISPLAY_GUARD"; // marks the guard's process
    static constexpr double kReadySec = 5.0; // for the guard to record the layout

    // In the process started as the guard: runs it, and ends the process once the player has
    // ended. Anywhere else it returns at once. The program entry calls it first.
    static void runIfAsked();

    // Starts the guard and waits up to kReadySec until it has recorded the layout. Call once,
    // before the window is made.
    static void start();

    // Shows the error box from the guard, on the desktop in its own mode, and returns once the
    // box is closed; false when no guard runs. Allocates nothing and takes no lock: the
    // frame watchdog calls it while the main thread may be stuck anywhere.
    static bool showErrorBox(const char* title, const char* text);

    // In a child forked without exec: lets go of the player's end of the socket, so that the
    // guard sees the player's end and not the child's.
    static void releaseInChild();
};

} // namespace Rend
