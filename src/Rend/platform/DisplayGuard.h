// DisplayGuard: a watcher process, started with the player, that puts the X display's mode
// back however the player ends (the show's end, an error, a signal, SIGKILL, a crash): a
// mode set through XRandR outlives the client that set it. It is the player's own program
// exec'd afresh with a mark in its environment, in a session of its own, with its own X
// connection; it takes no lock of the player. The player brackets each switch of its own
// (Switch), and the guard keeps what those switches changed (ModeChanges). It waits on
// sockets from the player, which the kernel closes however the player ends, and then puts
// back only what the player changed and is still as the player left it. It also shows the
// watchdog's last-resort box, with the player's changes put back first. Without an X display
// with XRandR 1.2 there is no guard and the player goes on as before.
#pragma once

namespace Rend {

class DisplayGuard {
public:
    static constexpr const char* kVariable = "PLAYER_DISPLAY_GUARD"; // marks the guard's process
    static constexpr double kReadySec = 5.0;  // for the guard to start and reach the display
    static constexpr double kAnswerSec = 1.0; // for it to note a switch (it may be showing the box)

    // In the process started as the guard: runs it, and ends the process once the player has
    // ended. A mark that names no guard's sockets handed down by the parent it names ends the
    // process with exit code 1 and a line on standard error. Anywhere else it returns at once.
    // The program entry calls it first.
    static void runIfAsked();

    // Starts the guard and waits up to kReadySec until it has reached the display. Call once,
    // before the window is made. A guard that ends early is reaped.
    static void start();

    // Brackets a change of the display's mode made by this process (a full-screen window
    // shown or closed) to a mode of `width` x `height` on the monitor of XRandR output
    // `output` (0: whichever): the guard reads the layout as the scope starts and as it ends,
    // and counts as the player's what changed to that size on that monitor. Main thread only.
    class Switch {
    public:
        Switch(int width, int height, unsigned long output);
        ~Switch();
        Switch(const Switch&) = delete;
        Switch& operator=(const Switch&) = delete;
    };

    // Shows the error box from the guard, on the desktop in its own mode, and returns once the
    // box is closed; false when no guard runs. Allocates nothing and takes no lock: the
    // frame watchdog calls it while the main thread may be stuck anywhere.
    static bool showErrorBox(const char* title, const char* text);

    // In a child forked without exec: lets go of the player's ends of the sockets, so that the
    // guard sees the player's ends and not the child's.
    static void releaseInChild();
};

} // namespace Rend
