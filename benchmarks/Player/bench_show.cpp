// Frames of the player at 1024 x 768 (full screen: copied into a window over the whole
// display at each swap), in one run:
//   SampleShowFrame:   the sample show's update, render and buffer swap at a fixed time
//                      (the music is sought back there between batches, outside the timing);
//   SampleUpdateRender: the same without the swap: the CPU cost of a frame on this thread;
//   QuadShowFrame:     a show of kQuads full-screen image effects (one texture, additive);
//   BareQuads:         what a program without the player does for the same picture: clear,
//                      kQuads textured full-screen quads with the same blending, swap.
//   WholeSampleShow/fullscreen:0 and 1: in a window of the show's size, then full screen,
//                      where the window takes the show's size for every other second of show
//                      time (fps_windowed; fps_over_windowed: full screen's median frame rate
//                      over the show size's, met at the same times and machine load); the
//                      whole sample show, stepped at kWholeShowFps frames per second of show
//                      time (the music sought to each time, outside the measures),
//                      kWarmUpPasses times to warm up and then measured: once, or full screen
//                      twice with the sizes' seconds swapped and each resize's first frame
//                      left out (the driver compiles shader variants for new state in the
//                      first pass and a few more in the second: allocations of its own,
//                      counted apart as allocs_warm_up); the frame rate from each frame's wall
//                      time (update, render, swap, finish) as median and 5th percentile; the
//                      thread's CPU time of update + render alone (llvmpipe draws on threads
//                      of its own, so this is the player's work with the drawing left out) as
//                      median and worst second; heap allocations over all frames; the
//                      player's waits on the GPU (GlSyncCount: glFinish, fence and
//                      query-result waits) per frame, from the update to the swap's end (the
//                      benchmark's own glFinish left out);
//   FirstFrames/n:     a show of n 2048 x 2048 pictures, each drawn by a small image effect in
//                      every frame, loaded afresh: its first and second frame (update, render,
//                      swap, finish) and their ratio. At kPictures the pictures fill the memory
//                      account (each decoded image and its mip-mapped texture are on it); the
//                      load has made every texture and drawn the first frame once unseen, so
//                      the first frame neither uploads nor has the driver compile code for
//                      draw states it has not met yet;
//   LoadSampleShow:    reading the gzip'd sample show into the libraries;
//   InflateSampleShow: inflating the same file's bytes, and nothing more.
// QuadShowFrame / BareQuads is the player's overhead for the same drawing and
// LoadSampleShow / InflateSampleShow the container's over its compression. Heap allocations
// per frame are counted through a replaced operator new.
#include "AllocationCounter.h"
#include "Player/support/GlSyncCount.h"
#include "Player/Music.h"
#include "Player/Player.h"

#include "show/SampleShow.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/budget/MemoryBudget.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/container/PPCFormat.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kSampleTimeSec = 20.5f; // the greetings: backdrop, blurs, blocks, text
constexpr int kQuads = 8;
constexpr float kWholeShowFps = 10.0f;
constexpr int kWarmUpPasses = 2;
// A 2048 x 2048 picture holds 12 MB decoded (RGB) and 21.3 MB as a mip-mapped texture on the
// account: 30 of them, with their few KB of PNG, fill 1 GB to 98 %.
constexpr int kPictures = 30;
constexpr int kPictureSide = 2048;

// The Player with one show loaded, in a window of its own, in a folder of its own.
class Session {
public:
    explicit Session(const std::function<void(Show::ShowWriter&)>& fill, bool fullscreen = true)
        : folder(fs::temp_directory_path() / ("player-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
        fs::current_path(folder);
        {
            Show::ShowWriter writer;
            fill(writer);
            writer.save("demo.ppc");
        }
        // The test scripts keep llvmpipe's rasteriser on the calling thread for repeatable
        // pixels; here it gets threads of its own (read when the first context is made), so
        // a frame's thread CPU time is the player's work and the driver's command set-up,
        // with the drawing itself left out. A count of 1 or more set from outside is kept
        // (LP_NUM_THREADS=2 measures as a two-core machine does); else one thread per core.
        const char* given = getenv("LP_NUM_THREADS");
        if (!given || atoi(given) < 1)
            setenv("LP_NUM_THREADS", std::to_string(std::max(2u, std::thread::hardware_concurrency())).c_str(), 1);
        player = std::make_unique<Player>();
        Rend::WindowSettings settings = player->getWindowSettings();
        settings.fullscreen = fullscreen; // else a window of the show's own size
        player->setWindowSettings(settings);
        player->open();
        PlayerTest::GlSyncCount::install();
        SDL_GL_SetSwapInterval(0);
    }
    ~Session()
    {
        player->quit();
        player.reset();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder);
    }

    Player& get() { return *player; }

private:
    fs::path folder;
    std::unique_ptr<Player> player;
};

std::unique_ptr<Session> current;
enum class Which { None, Sample, SampleWindowed, Quads } currentKind = Which::None;

void writeQuadShow(Show::ShowWriter& writer)
{
    EFX::registerClasses();
    writer.addImage("plasma.png", Show::plasma(256, 256));
    writer.addRendererResource();
    auto track = Show::timedNode<EFX::Track>("quads", 0, 1000); // no music: the clock stays at 0
    for (int i = 0; i < kQuads; ++i) {
        auto image = Show::timedNode<EFX::ImageEffect>("quad", 0, 1000);
        Show::parameter<Core::StringVariable>(*image, "Texture")->setValue("plasma.png");
        Show::parameter<Core::IntegerVariable>(*image, "Width")->setValue(640);
        Show::parameter<Core::IntegerVariable>(*image, "Height")->setValue(480);
        Show::setEnumByName(*image, "DrawMode", "additive");
        track->addChild(image);
    }
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
}

// `count` solid pictures with mip-mapped textures, each drawn by a 64 x 48 image effect of
// its own, in a grid.
void writePictureShow(Show::ShowWriter& writer, int count)
{
    EFX::registerClasses();
    const Show::Picture picture = Show::solid(kPictureSide, kPictureSide, {90, 140, 200, 255});
    auto track = Show::timedNode<EFX::Track>("pictures", 0, 1000); // no music: the clock stays at 0
    for (int i = 0; i < count; ++i) {
        const std::string name = "picture" + std::to_string(i) + ".png";
        writer.addImage(name, picture);
        auto image = Show::timedNode<EFX::ImageEffect>(name, 0, 1000);
        Show::parameter<Core::StringVariable>(*image, "Texture")->setValue(name);
        Show::parameter<Core::IntegerVariable>(*image, "Width")->setValue(64);
        Show::parameter<Core::IntegerVariable>(*image, "Height")->setValue(48);
        Show::parameter<Core::Vector2Variable>(*image, "Position")
            ->setValue(Math::Vector2(float(40 + 80 * (i % 8)), float(40 + 60 * (i / 8))));
        track->addChild(image);
    }
    writer.addRendererResource();
    for (const Core::Ref<Rend::Texture>& texture : Rend::TextureLibrary::instance().getTextures())
        texture->setFilter(5); // every mip level; the library is written when the show is saved
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
}

Player& session(Which kind)
{
    if (currentKind != kind) {
        current.reset();
        if (kind == Which::Quads)
            current = std::make_unique<Session>(writeQuadShow);
        else
            current = std::make_unique<Session>([](Show::ShowWriter& w) { Show::writeSampleShow(w, {}); },
                                                kind == Which::Sample);
        currentKind = kind;
        if (kind != Which::Quads)
            musicSeek(kSampleTimeSec);
        // Close the window before the music module's state goes at exit (registered
        // after it, so this runs first).
        static const int closeAtExit = std::atexit([] { current.reset(); });
        (void)closeAtExit;
    }
    return current->get();
}

// Keeps the sample show near its measured time: the music runs on in real time.
void holdSampleTime(benchmark::State& state)
{
    if (musicGetPosition() > kSampleTimeSec + 0.5f) {
        state.PauseTiming();
        musicSeek(kSampleTimeSec);
        state.ResumeTiming();
    }
}

void countPerFrame(benchmark::State& state, size_t allocationsBefore, bool rate)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(Bench::allocationCount() - allocationsBefore) / frames;
    if (rate)
        state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void SampleShowFrame(benchmark::State& state)
{
    Player& player = session(Which::Sample);
    player.onIdle(0);
    player.onDisplay(); // the first frame may allocate what later frames reuse
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        player.onIdle(0);
        player.onDisplay();
        player.swapBuffers();
        holdSampleTime(state);
    }
    countPerFrame(state, before, true);
}

void SampleUpdateRender(benchmark::State& state)
{
    Player& player = session(Which::Sample);
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        player.onIdle(0);
        player.onDisplay();
        holdSampleTime(state);
    }
    glFinish();
    countPerFrame(state, before, false);
}

void QuadShowFrame(benchmark::State& state)
{
    Player& player = session(Which::Quads);
    player.onIdle(0);
    player.onDisplay();
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        player.onIdle(0);
        player.onDisplay();
        player.swapBuffers();
    }
    countPerFrame(state, before, true);
}

void BareQuads(benchmark::State& state)
{
    Player& player = session(Which::Quads);
    std::vector<uint8_t> pixels(256 * 256 * 4, 100);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // A state of its own: the player's last frame may have left culling, tests or a program on.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, player.getWindowWidth(), player.getWindowHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);

    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        for (int i = 0; i < kQuads; ++i) {
            glTexCoord2f(0, 0);
            glVertex2f(0, 0);
            glTexCoord2f(1, 0);
            glVertex2f(1, 0);
            glTexCoord2f(1, 1);
            glVertex2f(1, 1);
            glTexCoord2f(0, 1);
            glVertex2f(0, 1);
        }
        glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        player.swapBuffers();
    }
    countPerFrame(state, before, true);
    GLubyte centre[4] = {};
    glReadPixels(player.getWindowWidth() / 2, player.getWindowHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glDeleteTextures(1, &texture);
    if (centre[0] == 0)
        state.SkipWithError("the bare loop drew nothing");
}

double threadCpuSec()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[size_t(p * double(values.size() - 1) + 0.5)];
}

// Sets the window to width x height and has the player take the new size in, as after a
// window manager's resize: the copy into the window fits it from the next frame on. False
// where the window system kept another size.
bool resizeWindow(Player& player, int width, int height)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SetWindowSize(window, width, height);
    SDL_PumpEvents();
    bool windowOpen = true; // a player whose window has gone takes no more events
    while (windowOpen && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        windowOpen = player.processMessages();
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    return drawableWidth == width && drawableHeight == height;
}

void WholeSampleShow(benchmark::State& state)
{
    const bool fullscreen = state.range(0) != 0;
    Player& player = session(fullscreen ? Which::Sample : Which::SampleWindowed);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int openedWidth = 0, openedHeight = 0; // the monitor's size full screen
    SDL_GL_GetDrawableSize(window, &openedWidth, &openedHeight);
    if (fullscreen)
        player.processMessages(); // takes the window's first events before any resize
    const int showWidth = player.getWindowSettings().width, showHeight = player.getWindowSettings().height;
    // Full screen alternates with the show's own size second by second of show time, the
    // other way round in the second measured pass: both sizes meet every second of the show
    // and the same load on the machine, so their ratio is not the drift of a shared machine
    // between two runs a minute apart.
    const int measuredPasses = fullscreen ? 2 : 1;
    const float end = Show::kShowEndSec;
    std::vector<double> fps, windowedFps, cpuMs, secondMs(size_t(end) + 1, 0.0), framesInSecond(size_t(end) + 1, 0.0);
    size_t allocations = 0, warmUpAllocations = 0, frames = 0;
    uint64_t syncs = 0;
    bool full = fullscreen;
    for (auto _ : state) {
        for (int pass = 0; pass < kWarmUpPasses + measuredPasses; ++pass) {
            for (float t = 0; t < end; t += 1 / kWholeShowFps) {
                bool resized = false;
                if (fullscreen && full != ((int(t) + pass) % 2 == 0)) {
                    full = !full;
                    if (!resizeWindow(player, full ? openedWidth : showWidth, full ? openedHeight : showHeight)) {
                        state.SkipWithError("the window system kept the window's size");
                        resizeWindow(player, openedWidth, openedHeight); // the benchmarks after run full screen
                        return;
                    }
                    resized = true; // the next frame makes the window's buffers afresh
                }
                musicSeek(t);
                const auto wall = std::chrono::steady_clock::now();
                const double cpu = threadCpuSec();
                const size_t before = Bench::allocationCount();
                const uint64_t syncsBefore = PlayerTest::GlSyncCount::count();
                player.onIdle(0);
                player.onDisplay();
                const double cpuSpent = threadCpuSec() - cpu;
                const size_t allocated = Bench::allocationCount() - before;
                player.swapBuffers();
                const uint64_t frameSyncs = PlayerTest::GlSyncCount::count() - syncsBefore;
                glFinish();
                const double wallSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
                if (pass < kWarmUpPasses || resized) {
                    warmUpAllocations += allocated;
                    continue;
                }
                allocations += allocated;
                syncs += frameSyncs;
                ++frames;
                if (!full && fullscreen) { // the show's size, between full-screen seconds
                    windowedFps.push_back(1 / wallSec);
                    continue;
                }
                fps.push_back(1 / wallSec);
                cpuMs.push_back(cpuSpent * 1e3);
                secondMs[size_t(t)] += cpuSpent * 1e3;
                framesInSecond[size_t(t)] += 1;
            }
        }
    }
    if (fullscreen && !full && !resizeWindow(player, openedWidth, openedHeight))
        state.SkipWithError("the window system kept the window's size");
    double worst = 0, worstAt = 0;
    for (size_t i = 0; i < secondMs.size(); ++i)
        if (framesInSecond[i] > 0 && secondMs[i] / framesInSecond[i] > worst) {
            worst = secondMs[i] / framesInSecond[i];
            worstAt = double(i);
        }
    musicSeek(kSampleTimeSec);
    state.counters["fps_median"] = percentile(fps, 0.5);
    if (fullscreen) {
        state.counters["fps_windowed"] = percentile(windowedFps, 0.5);
        if (windowedFps.empty())
            state.SkipWithError("no frame at the show's size was measured");
        else
            state.counters["fps_over_windowed"] = percentile(fps, 0.5) / percentile(windowedFps, 0.5);
    }
    state.counters["window_width"] = openedWidth;
    state.counters["window_height"] = openedHeight;
    state.counters["fps_p5"] = percentile(fps, 0.05);
    state.counters["cpu_ms_median"] = percentile(cpuMs, 0.5);
    state.counters["cpu_ms_worst_second"] = worst;
    state.counters["worst_second_at"] = worstAt;
    state.counters["allocs/frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["allocs_warm_up"] = double(warmUpAllocations);
    state.counters["syncs/frame"] = frames ? double(syncs) / double(frames) : 0.0;
    state.counters["frames"] = double(frames);
}

double frameSec(Player& player)
{
    const auto start = std::chrono::steady_clock::now();
    player.onIdle(0);
    player.onDisplay();
    player.swapBuffers();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FirstFrames(benchmark::State& state)
{
    current.reset(); // a session of its own, made afresh for each run
    currentKind = Which::None;
    const int pictures = int(state.range(0));
    double firstSec = 0, secondSec = 0, accountShare = 0;
    for (auto _ : state) {
        Session session([&](Show::ShowWriter& w) { writePictureShow(w, pictures); });
        accountShare = Core::MemoryBudget::held() / Core::MemoryBudget::kBytes;
        firstSec += frameSec(session.get());
        secondSec += frameSec(session.get());
    }
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstSec / runs * 1e3;
    state.counters["second_frame_ms"] = secondSec / runs * 1e3;
    state.counters["first_over_second"] = firstSec / secondSec;
    state.counters["account_used"] = accountShare;
}

// The sample show written once as "demo.ppz" beside the session's plain container.
const std::string& gzipShow()
{
    static const std::string name = [] {
        session(Which::Sample);
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, {});
        writer.save("demo.ppz");
        return std::string("demo.ppz");
    }();
    return name;
}

void LoadSampleShow(benchmark::State& state)
{
    const std::string& file = gzipShow();
    for (auto _ : state) {
        Core::PPCFormat container;
        container.load(file);
        benchmark::DoNotOptimize(container.getEntries().size());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(file));
}

void InflateSampleShow(benchmark::State& state)
{
    const std::string& file = gzipShow();
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> out(1 << 20);
    for (auto _ : state) {
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
            throw std::runtime_error("inflateInit2");
        z.next_in = const_cast<unsigned char*>(bytes.data());
        z.avail_in = uInt(bytes.size());
        int status = Z_OK;
        size_t total = 0;
        while (status == Z_OK) {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            total += out.size() - z.avail_out;
        }
        inflateEnd(&z);
        if (status != Z_STREAM_END)
            state.SkipWithError("not a gzip stream");
        benchmark::DoNotOptimize(total);
    }
    state.counters["bytes"] = double(bytes.size());
}

BENCHMARK(SampleShowFrame)->UseRealTime();
BENCHMARK(SampleUpdateRender);
BENCHMARK(QuadShowFrame)->UseRealTime();
BENCHMARK(BareQuads)->UseRealTime();
BENCHMARK(WholeSampleShow)->ArgName("fullscreen")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(FirstFrames)->Arg(1)->Arg(kPictures)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(LoadSampleShow)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InflateSampleShow)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
