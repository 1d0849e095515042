// The program entry: runs the Player until its window closes. An exception that escapes
// is reported (standard error and an error box titled with its type) and ends the
// program with exit code 1. Ctrl+C and SIGTERM end it within a second in every state
// (see StopSignals), the error box included. However it ends, the desktop's display mode
// is put back (DisplayGuard). Command-line arguments are ignored.
#include "Core/budget/FrameActivity.h"
#include "Player/ErrorReport.h"
#include "Player/FrameCapture.h"
#include "Player/Music.h"
#include "Player/Player.h"
#include "Player/StopSignals.h"
#include "Rend/platform/Desktop.h"
#include "Rend/platform/DisplayGuard.h"

#include <unistd.h>

#include <cstdlib>

int main(int, char**)
{
    Rend::DisplayGuard::runIfAsked(); // this process may be the player's display guard
    Rend::DisplayGuard::start();      // records the desktop's mode before the window changes it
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
        const ErrorReport report = describeException(std::current_exception());
        bool written = false; // a frame the watchdog ended was reported the moment it passed its limit
        try {
            throw;
        } catch (const Core::FrameInterrupted&) {
            written = true;
        } catch (...) {
        }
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
