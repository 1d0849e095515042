// DisplayGuard: a watcher process, started with the player, that shows the frame watchdog's
// last-resort error box when a frame never returns. The player's main thread may then be
// stuck anywhere, holding any lock, and its full-screen window may keep a box of its own
// hidden; the guard draws the box from a process of its own instead, with the player's
// windows taken off the screen first, and the box never outlives the player. It is the
// player's own program exec'd afresh with a mark in its environment, in a session of its
// own, with its own X connection; it takes no lock of the player. It waits on a socket from
// the player, which the kernel closes however the player ends (the show's end, an error, a
// signal, SIGKILL, a crash), and then ends. Without an X display there is no guard and the
// player shows its boxes itself.
#pragma once

namespace Rend {

class DisplayGuard {
public:
    static constexpr const char* kVariable = "PLAYER_DISPLAY_GUARD"; // marks the guard's process
    static constexpr double kReadySec = 5.0; // for the guard to start and reach the display

    // In the process started as the guard: runs it, and ends the process once the player has
    // ended. A mark that names no guard's socket handed down by the parent it names ends the
    // process with exit code 1 and a line on standard error. Anywhere else it returns at once.
    // The program entry calls it first.
    static void runIfAsked();

    // Starts the guard and waits up to kReadySec until it has reached the display. Call once,
    // before SDL starts or anything sets an action for SIGCHLD. A guard that ends early is
    // reaped.
    static void start();

    // Shows the error box from the guard and returns once the box is closed; false when no
    // guard runs. Allocates nothing and takes no lock: the frame watchdog calls it while the
    // main thread may be stuck anywhere.
    static bool showErrorBox(const char* title, const char* text);

    // In a child forked without exec: lets go of the player's end of the socket, so that the
    // guard sees the player's end and not the child's.
    static void releaseInChild();
};

} // namespace Rend
