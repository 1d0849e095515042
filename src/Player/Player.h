// Player: the application. It is the renderer (through Rend::ApplicationAdapter) and fills
// its callbacks: start-up (class registration, libraries, audio, the container read behind
// the loading bar, the GL copies a first use would make, one unseen frame at the track's
// start, the music and the effects track), one update and one render of the track per
// frame at the music position under the frame watchdog, Escape and a stop request
// (StopSignals), and shut-down. It draws nothing itself beyond clearing; the track's effects draw.
// Its frames finish each node's GL work (so the watchdog's message names the node) only
// where nobody pays for it: the unseen first frame, and a frame after one slower than a
// tenth of the watchdog's limit; any other frame never waits on the GPU.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Track.h"
#include "Player/FrameCapture.h"
#include "Rend/ApplicationAdapter.h"
#include "Rend/fonts/Font.h"

#include <memory>

class Player : public Rend::ApplicationAdapter {
public:
    static constexpr int kEscape = 27;

    Player(); // window: "Player", 1024 x 768, 32-bit colour, one sample, full screen
    ~Player() override; // after an exception that left the window open: stops the music

    void onInit() override;
    void onExit() override;
    // The music position is the show's clock. A stop request ends the show as Escape does.
    void onIdle(float ignoredTimeSec) override;
    void onDisplay() override;
    void onKeyUp(int key) override;
    void onResize(int width, int height) override;

private:
    void registerClasses();
    void createLibraries();
    void readContainer();
    // A frame's update and render of the track at `timeSec`. What they throw names the show's
    // file, what the frame was doing and the time (rethrowFrameError).
    void updateTrack(float timeSec);
    void drawFrame(float timeSec);
    void drawTrack(float timeSec); // clears, draws the track at the time and the overlay pass
    // Starts a frame under the watchdog; it finishes each node when the last frame was slow.
    void startFrame();

    const char* fileName = "";   // "demo.ppc" or "demo.ppz" once start-up chose it
    Core::Ref<EFX::Track> track; // null until start-up finds "track.efx", and after shut-down
    Core::Ref<Rend::Font> font;  // the font library's first font, if any
    float updateTimeSec = 0;     // the music position the last update ran at
    std::unique_ptr<FrameCapture> capture; // test hook; null in normal runs
};
