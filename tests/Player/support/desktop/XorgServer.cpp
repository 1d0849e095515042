#include "Player/support/desktop/XorgServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace PlayerTest {

namespace fs = std::filesystem;

namespace {

// A hang detector only: the server tells its display number within a second or two.
constexpr std::chrono::seconds kStartLimit{60};

struct Mode {
    const char* name;
    const char* timings; // a modeline's clock and timings
};

const Mode kModes[] = {
    {"1920x1080", "148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"},
    {"800x600", "40.00 800 840 968 1056 600 601 605 628 +hsync +vsync"},
};

// No input devices and no virtual terminal: it needs neither, and a machine's console must
// not be switched away from.
std::string config()
{
    // The driver adds the standard modes (1280x1024 among them) within the monitor's ranges.
    const std::string sync = "  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n";
    std::string modelines, names;
    for (const Mode& mode : kModes) {
        modelines += std::string("  Modeline \"") + mode.name + "\" " + mode.timings + "\n";
        names += std::string(" \"") + mode.name + "\"";
    }
    return R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
)" + sync + modelines + R"(EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes)" + names + R"(
    Virtual 1920 1080
  EndSubSection
EndSection
)";
}

// The line the server writes to -displayfd once it accepts connections: empty when every
// write end closed first (it ended), none when `limit` passed first.
std::optional<std::string> readLine(int readEnd, std::chrono::steady_clock::duration limit)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + limit;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd readable{readEnd, POLLIN, 0};
        const int polled = left > 0 ? poll(&readable, 1, static_cast<int>(left)) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return std::nullopt;
        char bytes[16];
        const ssize_t got = read(readEnd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::string();
        text.append(bytes, static_cast<size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

bool isNumber(const std::string& text)
{
    return !text.empty() && text.size() < 6 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

XorgServer::XorgServer()
{
    std::ofstream(folder.path() + "/xorg.conf") << config();
    start();
}

void XorgServer::start()
{
    // The server takes the first display number no other server holds and says which once it
    // accepts connections: two test binaries starting at once can neither share one nor take
    // each other's server for their own.
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        why = "could not make a pipe for Xorg's display number";
        return;
    }
    const std::string config = folder.path() + "/xorg.conf", log = folder.path() + "/xorg.log";
    // Not a child of this process: see DetachedProcess.
    server = std::make_unique<DetachedProcess>(
        std::vector<std::string>{"Xorg", "-displayfd", std::to_string(numberPipe[1]), "-config", config, "-noreset",
                                 "-nolisten", "tcp", "-logfile", log, "-novtswitch", "-sharevts", "-keeptty"},
        std::vector<std::string>{}, "", numberPipe[1]);
    close(numberPipe[1]); // the server's copy is the only one left: the read sees it end
    if (!server->started()) {
        close(numberPipe[0]);
        why = "could not start Xorg";
        server.reset();
        return;
    }
    const std::optional<std::string> said = readLine(numberPipe[0], kStartLimit);
    close(numberPipe[0]);
    if (said && isNumber(*said)) {
        displayName = ":" + *said;
        return;
    }
    if (!said)
        why = "Xorg did not tell its display number within a minute";
    else if (said->empty())
        why = "Xorg ended at its start";
    else
        why = "Xorg told \"" + *said + "\" for its display number";
    if (!fs::exists(log))
        why += " without writing its log: is it installed (xserver-xorg-core, xserver-xorg-video-dummy)?";
    else
        why += "; its log ends:\n" + logTail();
    server->killNow();
    server.reset();
}

std::string XorgServer::logTail() const
{
    const std::string text = folder.text("xorg.log");
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

} // namespace PlayerTest
