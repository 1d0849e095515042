// The program entry: runs the Player until its window closes. An exception that escapes
// is reported (standard error and an error box titled with its type) and ends the
// program with exit code 1. Command-line arguments are ignored.
#include "Player/ErrorReport.h"
#include "Player/FrameCapture.h"
#include "Player/Player.h"
#include "Rend/platform/Desktop.h"

#include <cstdlib>

int main(int, char**)
{
    Rend::holdDisplay();

    Player* player = nullptr;
    try {
        player = new Player;
        player->run();
        delete player;
        return 0;
    } catch (...) {
        const ErrorReport report = describeException(std::current_exception());
        // Close the (full-screen) window and stop the music first, or the box would sit
        // behind the window with the music playing on.
        delete player;
        showErrorReport(report, !FrameCapture::requested());
        std::exit(1);
    }
}
