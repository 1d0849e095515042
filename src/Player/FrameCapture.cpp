#include "Player/FrameCapture.h"

#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

const char* kFolderVariable = "PLAYER_TEST_FRAMES";
const char* kTimesVariable = "PLAYER_TEST_TIMES";
const char* kFrameSecondsVariable = "PLAYER_TEST_FRAME_SECONDS";
const char* kFrameFailsVariable = "PLAYER_TEST_FRAME_FAILS";

constexpr std::chrono::milliseconds kHoldStep{10};

} // namespace

bool FrameCapture::requested()
{
    const char* folder = std::getenv(kFolderVariable);
    return folder && *folder;
}

std::unique_ptr<FrameCapture> FrameCapture::fromEnvironment()
{
    if (!requested())
        return nullptr;
    std::vector<float> times;
    if (const char* list = std::getenv(kTimesVariable)) {
        std::istringstream in(list);
        std::string item;
        while (std::getline(in, item, ','))
            times.push_back(std::strtof(item.c_str(), nullptr));
    }
    std::sort(times.begin(), times.end());
    const char* hold = std::getenv(kFrameSecondsVariable);
    const double holdSeconds = hold ? std::clamp(std::strtod(hold, nullptr), 0.0, 3600.0) : 0.0;
    const char* fails = std::getenv(kFrameFailsVariable);
    return std::unique_ptr<FrameCapture>(new FrameCapture(std::getenv(kFolderVariable), std::move(times), holdSeconds,
                                                          fails && std::string(fails) == "1"));
}

FrameCapture::FrameCapture(std::string outputFolder, std::vector<float> captureTimes, double holdSeconds,
                           bool failsAfterHold)
    : folder(std::move(outputFolder)), times(std::move(captureTimes)), frameHoldSeconds(holdSeconds),
      failAfterHold(failsAfterHold), holdClock(std::chrono::duration<double>(kHoldStep).count())
{
}

void FrameCapture::frameStarted()
{
    frameStartNs = holdClock.runningNs();
}

void FrameCapture::loadingFrame()
{
    save("loading-" + std::to_string(loadingFrames++) + ".ppm", 0.0f);
}

void FrameCapture::showFrame(float timeSec)
{
    if (nextTime < times.size() && timeSec >= times[nextTime]) {
        save("show-" + std::to_string(nextTime) + ".ppm", timeSec);
        ++nextTime;
    }
    if (frameHoldSeconds > 0) {
        // Sleeps on through signals, in short steps, until the frame has run as long as asked
        // since it started: the rest of it still runs once a process stopped in it goes on.
        // Against a deadline, not a count of steps, so that a busy machine's late wake-ups do
        // not add up: the frame ends one wake-up after its time.
        const int64_t endNs = frameStartNs + RunningClock::toNs(frameHoldSeconds);
        for (int64_t leftNs; (leftNs = endNs - holdClock.runningNs()) > 0;)
            std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kHoldStep, std::chrono::nanoseconds(leftNs)));
        if (failAfterHold)
            throw std::runtime_error("a held frame failed (test hook)");
    }
}

void FrameCapture::save(const std::string& name, float timeSec) const
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (Rend::currentRenderer)
        Rend::currentRenderer->prepareScreenRead(); // the show's picture, resolved where multisampled
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n# time %.4f\n%d %d\n255\n", timeSec, width, height);
    for (int row = height - 1; row >= 0; --row) // GL rows run bottom to top
        std::fwrite(pixels.data() + static_cast<std::size_t>(row) * width * 3, 1,
                    static_cast<std::size_t>(width) * 3, file);
    std::fclose(file);
}
