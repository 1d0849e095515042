#include "Player/support/desktop/WestonServer.h"

#include "Player/support/WaitUntil.h"

#include <sys/stat.h>

#include <chrono>
#include <vector>

namespace PlayerTest {

namespace {

constexpr std::chrono::seconds kStartLimit{60}; // a hang detector: it listens within a second
constexpr std::chrono::milliseconds kPoll{50};

// The line of Weston's log that names the X display it listens on.
const std::string kListening = "xserver listening on display ";

// X servers keep their sockets in this shared folder, which the first one makes; Weston
// does not make it, and fails to listen without it.
constexpr const char* kXSocketFolder = "/tmp/.X11-unix";

} // namespace

WestonServer::WestonServer()
{
    if (mkdir(kXSocketFolder, 01777) == 0)
        chmod(kXSocketFolder, 01777); // past the umask
    const std::string log = folder.path() + "/weston.log";
    compositor = std::make_unique<DetachedProcess>(
        std::vector<std::string>{"weston", "--backend=headless-backend.so", "--xwayland",
                                 "--width=" + std::to_string(kWidth), "--height=" + std::to_string(kHeight),
                                 "--socket=player-test", "--no-config", "--idle-time=0", "--log=" + log},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + folder.path()}, folder.path() + "/output.txt");
    std::string said;
    const auto listening = [&] {
        said = folder.text("weston.log");
        return said.find(kListening) != std::string::npos || !compositor->alive();
    };
    if (compositor->started() && waitUntil(listening, kPoll, kStartLimit) && compositor->alive()) {
        const size_t at = said.find(kListening) + kListening.size();
        displayName = said.substr(at, said.find_first_of("\r\n", at) - at);
        return;
    }
    said += folder.text("output.txt");
    why = compositor->whyNotServing("weston", "listen for X programs", said, "weston, xwayland");
    compositor.reset();
}

} // namespace PlayerTest
