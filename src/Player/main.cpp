// The program entry: runs the Player until its window closes. An exception that escapes
// is reported (standard error and an error box titled with its type) and ends the
// program with exit code 1. Command-line arguments are ignored.
#include "Player/ErrorReport.h"
#include "Player/FrameCapture.h"
#include "Player/Player.h"

#include <SDL.h>

#include <cstdlib>

int main(int, char**)
{
    // The display stays open until the process ends; the window layer takes and drops its
    // own hold on it. Closing it earlier would unload the GL driver while the driver still
    // holds memory, which leak checkers then report without a library to blame.
    SDL_InitSubSystem(SDL_INIT_VIDEO);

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
