#include "Player/support/XorgServer.h"

#include "Player/support/WaitUntil.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace PlayerTest {

namespace fs = std::filesystem;

namespace {

// A hang detector only: the server answers within a second or two.
constexpr std::chrono::seconds kStartLimit{60};
constexpr std::chrono::milliseconds kPoll{50};

struct Mode {
    const char* name;
    const char* timings; // a modeline's clock and timings
};

const Mode kModes[] = {
    {"1920x1080", "148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"},
    {XorgServer::kShowMode, XorgServer::kShowModeTimings},
    {"800x600", "40.00 800 840 968 1056 600 601 605 628 +hsync +vsync"},
};

// No input devices and no virtual terminal: it needs neither, and a machine's console must
// not be switched away from.
std::string config(bool withShowMode)
{
    // The driver adds standard modes of its own within the monitor's ranges: without the
    // player's size, the ranges leave out each standard 1024x768 mode (48.4 kHz at 60 Hz).
    const std::string sync = withShowMode ? "  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n"
                                          : "  HorizSync 30.0-40.0, 60.0-70.0\n  VertRefresh 55.0-65.0\n";
    std::string modelines, names;
    for (const Mode& mode : kModes) {
        if (!withShowMode && std::string(mode.name) == XorgServer::kShowMode)
            continue;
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

bool displayTaken(int number)
{
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

bool answers(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

} // namespace

XorgServer::XorgServer(bool withShowMode)
{
    std::string pattern = (fs::temp_directory_path() / "xorg-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    std::ofstream(folder + "/xorg.conf") << config(withShowMode);
    start();
}

XorgServer::~XorgServer()
{
    server.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void XorgServer::start()
{
    // Another test binary may take the same free number at the same moment: its server wins,
    // ours ends at once, and the next free number is tried.
    for (int number = 20, tries = 0; tries < 10; ++number)
        if (!displayTaken(number)) {
            ++tries;
            if (startOn(number) != Start::LostTheNumber)
                return;
        }
}

XorgServer::Start XorgServer::startOn(int number)
{
    const std::string name = ":" + std::to_string(number);
    const std::string config = folder + "/xorg.conf", log = folder + "/xorg.log";

    // Not a child of this process: see DetachedProcess.
    server = std::make_unique<DetachedProcess>(std::vector<std::string>{
        "Xorg", name, "-config", config, "-noreset", "-nolisten", "tcp", "-logfile", log, "-novtswitch", "-sharevts",
        "-keeptty"});
    if (!server->started()) {
        why = "could not start Xorg";
        server.reset();
        return Start::Failed;
    }
    if (waitUntil([&] { return answers(name) || !server->alive(); }, kPoll, kStartLimit) && server->alive()) {
        displayName = name;
        return Start::Running;
    }
    const bool ended = !server->alive();
    why = ended ? "Xorg ended at its start" : "Xorg did not answer on " + name + " within a minute";
    if (!fs::exists(log))
        why += " without writing its log: is it installed (xserver-xorg-core, xserver-xorg-video-dummy)?";
    else
        why += "; its log ends:\n" + logTail();
    server->killNow();
    server.reset();
    return ended && displayTaken(number) ? Start::LostTheNumber : Start::Failed;
}

std::string XorgServer::logTail() const
{
    std::ifstream in(folder + "/xorg.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

} // namespace PlayerTest
