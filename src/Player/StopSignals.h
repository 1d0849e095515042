// StopSignals: Ctrl+C (SIGINT) and SIGTERM as a request to stop that is kept within a second
// in every state. The main loop takes the request at its next frame and ends cleanly; when
// it cannot take it within kGraceSec (a long frame, a long load), a watchdog thread woken by
// the signal handler silences the music and ends the process with exit status 128 + the
// signal. A second stop signal, or one that comes once nothing more can end cleanly
// (finish()), ends the process at once with the same status. A signal the process was
// started with ignored stays ignored. Installed once by the program entry before SDL starts
// (SDL leaves a handler that is not the default alone); the other calls are safe from any
// thread, and without install() nothing is ever requested.
//
// The same thread is the frame watchdog's (FrameWatchdog): a frame that runs past its limit
// is reported on standard error at once with the music silenced; the main thread then ends
// as for any error when it leaves its GL call within kGraceSec, or else this thread has the
// error box shown (unless frames are being captured; by the display guard's process when one
// runs, on the desktop in its own mode) and ends the process with exit code 1.
#pragma once

class StopSignals {
public:
    // In time the process ran: a stop or a debugger's hold meanwhile does not count.
    static constexpr double kGraceSec = 0.5;    // for the main loop to take a request
    static constexpr double kTeardownSec = 2.0; // then for its clean end, once it took it

    // `silence` runs on the watchdog thread as soon as a request comes: it must stop the
    // sound without waiting on the main thread. The handlers stay at their default when
    // the watchdog cannot be started.
    static void install(void (*silence)());

    static int requested(); // the first stop signal taken, or 0

    // The main loop took the request and is ending cleanly: the watchdog waits kTeardownSec
    // more for finish().
    static void acknowledge();
    // Nothing more ends cleanly (the program ended, or only an error report is left): the
    // watchdog stands down, and from now on a stop signal ends the process at once.
    static void finish();

    // The exit status of a process ended by the signal: 128 + its number.
    static int exitStatus(int signal) { return 128 + signal; }
};
