// The program entry: runs the Player until its window closes. An exception that escapes
// is reported (standard error and an error box titled with its type) and ends the
// program with exit code 1. Ctrl+C and SIGTERM end it within a second in every state
// (see StopSignals), the error box included. The box of a frame that never returns comes
// from a watcher process started beside the program (DisplayGuard). Command-line arguments
// are ignored.
#include "Core/budget/FrameActivity.h"
#include "Player/ErrorReport.h"
#include "Player/FrameCapture.h"
#include "Player/FrameWatchdog.h"
#include "Player/Music.h"
#include "Player/Player.h"
#include "Player/StandardStreams.h"
#include "Player/StopSignals.h"
#include "Rend/platform/Desktop.h"
#include "Rend/platform/DisplayGuard.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

bool isInterrupted(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Core::FrameInterrupted&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Takes the interrupt of a watchdog that claimed an overrun; it asks within moments, and
// ends the process itself if it withdraws the request instead.
std::exception_ptr takeInterrupt()
{
    for (;;) {
        try {
            Core::FrameActivity::checkpoint();
        } catch (const Core::FrameInterrupted&) {
            return std::current_exception();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int, char**)
{
    openStandardStreams();            // before any file or connection could take their place
    Rend::DisplayGuard::runIfAsked(); // this process may be the player's display guard
    Rend::DisplayGuard::start();      // before SDL starts: it forks
    StopSignals::install(musicSilence); // before SDL starts, or SDL takes the two signals
    Rend::holdDisplay();

    Player* player = nullptr;
    try {
        player = new Player;
        player->run();
        delete player;
        StopSignals::finish();
        return 0;
    } catch (...) {
        // The watchdog stands down before anything slow (the teardown below may outlast the
        // frame limit), so it never reports a second error. Unless it had claimed the frame's
        // overrun already: its line is written and its interrupt is on its way; that is the
        // error reported then.
        std::exception_ptr error = std::current_exception();
        if (FrameWatchdog::disarm() && !isInterrupted(error))
            error = takeInterrupt();
        const ErrorReport report = describeException(error);
        const bool written = isInterrupted(error); // the watchdog wrote it when the frame passed its limit
        // Close the (full-screen) window and stop the music first, or the box would sit
        // behind the window with the music playing on.
        delete player;
        // From here a stop signal ends the program at once, box and all. One that came while
        // the failing start-up or frame ran is not answered with a box to wait on.
        StopSignals::finish();
        const int stopSignal = StopSignals::requested();
        showErrorReport(report, !FrameCapture::requested() && stopSignal == 0, written);
        if (stopSignal)
            _exit(StopSignals::exitStatus(stopSignal));
        std::exit(1);
    }
}
