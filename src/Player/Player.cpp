#include "Player/Player.h"

#include "Core/ErrorContext.h"
#include "Core/budget/FrameActivity.h"
#include "Core/Spectrum.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/ResourceReader.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/TrackBudget.h"
#include "EFX/track/TrackResource.h"
#include "Img/ImageLibrary.h"
#include "Math/MathRegistration.h"
#include "Math/Perlin.h"
#include "Math/Random.h"
#include "Player/FirstUseCopies.h"
#include "Player/FrameError.h"
#include "Player/Music.h"
#include "Player/FrameWatchdog.h"
#include "Player/MusicLoader.h"
#include "Player/ReadProgress.h"
#include "Player/StopSignals.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/RendRegistration.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>

#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>

Player::Player()
    : capture(FrameCapture::fromEnvironment())
{
    Rend::WindowSettings settings;
    settings.title = "Player";
    settings.width = 1024;
    settings.height = 768;
    settings.colorBits = 32;
    settings.samples = 1;
    settings.fullscreen = true;
    settings.eventDriven = false;
    setWindowSettings(settings);
}

Player::~Player()
{
    // The window is still open only when an exception ended start-up or a frame, so onExit
    // never ran: the music would play on (and hold the audio device) while the error is shown.
    if (hasWindow())
        musicFree();
}

void Player::registerClasses()
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    EFX::registerClasses();
    Rend::registerClasses();
}

void Player::createLibraries()
{
    Img::ImageLibrary::instance().init();
    Rend::FontLibrary::instance().init();
    Rend::TextureLibrary::instance().init(); // pixel-unpack alignment 1
    Rend::ShaderLibrary::instance().init();
    SG::MeshLibrary::instance().init();
    SG::SceneLibrary::instance().init();
}

void Player::onInit()
{
    registerClasses();
    // The noise tables come from the clock-seeded standard generator, so they differ from
    // run to run; Math::random keeps its own fixed seed.
    Math::seedRandom(static_cast<int>(std::clock()));
    Math::Perlin::instance()->init(0);
    createLibraries();
    musicInit();
    setClearColor(0, 0, 0, 1);
    readContainer();
}

void Player::readContainer()
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    auto progress = std::make_unique<ReadProgress>(capture.get());
    ReadProgress& loadingBar = *progress; // the container owns it until this function returns
    loadingBar.setSpan(0, ReadProgress::kReadShare);
    container->setProgressCallbacks(std::move(progress), nullptr);
    Core::Ref<Core::ResourceReader> reader(new Core::ResourceReaderPPC(container));
    // The plain form wins when both are there. Each resource's content goes to its library
    // while it is read, with the loading bar drawn after each one.
    const bool plainExists = std::ifstream("demo.ppc", std::ios::binary).is_open();
    fileName = plainExists ? "demo.ppc" : "demo.ppz";
    // The spectrum is silent until the show's music is decoded, and stays so in a show
    // without music. So the track's own check while it is read counts every spectrum band at
    // 0, refusing only what it would surely refuse at any music; the check below, once the
    // music has been decoded and measured, is the one that counts the bands at their peaks.
    Core::setSpectrumReach(nullptr, 0);
    reader->open(fileName);
    loadingBar.finish();

    if (!Rend::FontLibrary::instance().getFonts().empty())
        font = Rend::FontLibrary::instance().getFonts().front();

    // What goes wrong past the container's own read names the file here, as the read does.
    try {
        container->forEach(MusicLoader());
    } catch (...) {
        Core::rethrowWithContext(fileName);
    }

    // Reading the resource initialised the track once; this second walk resolves every
    // effect's textures, fonts, programs and scenes by name again, now that all are loaded,
    // so the track's frame is counted again too (a file may hold the track before its scenes),
    // with each spectrum band at what the music reaches.
    if (Core::Ref<EFX::TrackResource> resource = Core::refCast<EFX::TrackResource>(reader->get("track.efx"))) {
        track = resource->getTrack();
        if (track) {
            try {
                track->initTree();
                EFX::TrackBudget::check(*track);
            } catch (...) {
                Core::rethrowWithContext(std::string(fileName) + ": resource \"" + resource->getName() + "\"");
            }
        }
    }
    // A container without its track is not a show: say so rather than end at once as if
    // it had played.
    if (!track)
        throw std::runtime_error(std::string("No track.efx in ") + fileName +
                                 " (the container holds no effects track to play)");

    // The GL copies a first use would make (pictures uploaded with their mip levels, mesh
    // buffers; programs are linked as they are read) are made now, with the loading bar up,
    // so that the first frame costs what any other does.
    try {
        loadingBar.setSpan(ReadProgress::kReadShare, 1);
        FirstUseCopies::make(&loadingBar);
        loadingBar.finish();
    } catch (...) {
        Core::rethrowWithContext(fileName);
    }

    // The first frame once, not shown, before the music starts: the driver compiles code for
    // each draw state the first time it meets it, which would otherwise make the first frame
    // several times dearer than the next. It is a frame under the watchdog as any other.
    const float startSec = track->getTimeInterval().getStart();
    FrameWatchdog::arm(fileName);
    FrameWatchdog::frameStarted();
    Core::FrameActivity::startFrame();
    Core::FrameActivity::setShowTime(startSec);
    setFinishEachNode(true); // nobody waits for this frame
    updateTrack(startSec);
    drawFrame(startSec);
    glFinish();
    setFinishEachNode(false);
    clear(1 | 2 | 4);

    musicPlay();
    musicSeek(startSec);
}

void Player::onExit()
{
    FrameWatchdog::disarm();
    track = nullptr;
    font = nullptr; // its GL objects go while the context is still there
    musicFree();
    SG::SceneLibrary::destroyInstance(); // before the meshes its scenes name
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    Rend::FontLibrary::destroyInstance();
    Img::ImageLibrary::destroyInstance();
    Math::Perlin::destroyInstance();
    Core::ClassRegistry::destroyInstance();
}

void Player::onIdle(float)
{
    Core::FrameActivity::checkpoint(); // a frame the watchdog ended ends here, when nothing else took it
    startFrame();
    if (StopSignals::requested()) { // Ctrl+C or SIGTERM: end as Escape does
        StopSignals::acknowledge();
        quit();
        return;
    }
    const float timeSec = musicGetPosition();
    Core::FrameActivity::setShowTime(timeSec);
    musicUpdateSpectrum(); // every function evaluated this frame reads the same spectrum
    if (track) {
        updateTimeSec = timeSec;
        updateTrack(timeSec);
        if (timeSec >= track->getTimeInterval().getEnd()) // a NaN time never ends the show
            quit();
        return;
    }
    quit(); // no track: nothing to show
}

void Player::onDisplay()
{
    if (!hasWindow())
        return; // the show ended in this frame's update: the context is gone

    // The render reads the position afresh; it may be a little later than the update's. A
    // late frame whose update ran before the track's end is drawn at the update's time
    // rather than past the end: the show ends with the next update.
    float timeSec = musicGetPosition();
    if (track && timeSec >= track->getTimeInterval().getEnd())
        timeSec = updateTimeSec;
    drawFrame(timeSec);
    if (capture)
        capture->showFrame(timeSec);
}

void Player::startFrame()
{
    const double lastFrameSec = FrameWatchdog::frameStarted();
    if (capture)
        capture->frameStarted();
    setFinishEachNode(lastFrameSec > FrameWatchdog::limitSec() / 10);
    Core::FrameActivity::startFrame();
}

void Player::updateTrack(float timeSec)
{
    try {
        track->updateTree(timeSec);
    } catch (...) {
        rethrowFrameError(fileName, Core::FrameActivity::Verb::Updating);
    }
}

void Player::drawFrame(float timeSec)
{
    try {
        drawTrack(timeSec);
    } catch (...) {
        rethrowFrameError(fileName, Core::FrameActivity::Verb::Drawing);
    }
}

void Player::drawTrack(float timeSec)
{
    setClearColor(0, 0, 0, 1);
    setClearAccum(0, 0, 0, 1);
    setClearDepth(1);
    setClearStencil(0);
    clear(1 | 2 | 4);
    resetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    resetStateMask();
    applyDefaultStates();
    if (track)
        track->renderTree(this, timeSec);

    if (font) {
        // The overlay text pass: set up and torn down, with nothing to write.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 480, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        font->begin();
        glColor4f(1, 1, 1, 0.25f);
        glGetError();
        font->end();
        glDisable(GL_BLEND);
    }

    glDepthMask(GL_TRUE);
    Core::FrameActivity::checkpoint();
    resetStatistics();
}

void Player::onKeyUp(int key)
{
    if (key == kEscape) // on release: holding Escape down does nothing yet
        quit();
}

void Player::onResize(int width, int height)
{
    glViewport(0, 0, width, height);
}
