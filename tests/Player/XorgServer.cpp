/*
 * Starts a private Xorg on the dummy video driver and waits until it accepts clients. The
 * constructor writes the configuration to a temporary folder, then start() picks a free display
 * number, launches the server and polls it. A server that fails to start raises no exception:
 * `displayName` is set only on success, while on failure `why` holds the reason and `server` is
 * empty. The folder also holds the log, which is read for that reason.
 */
#include "XorgServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace PlayerTest {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A hang detector only: the server answers within a second or two.
constexpr std::chrono::seconds kStartLimit{60};

// No input devices and no virtual terminal: it needs neither, and a machine's console must
// not be switched away from.
const char kConfig[] = R"(Section "ServerFlags"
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
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1024x768"
    Virtual 1920 1080
  EndSubSection
EndSection
)";

// For number 20 these are /tmp/.X20-lock and /tmp/.X11-unix/X20. Either one counts as taken, so a
// leftover from a dead server merely costs a number.
bool displayTaken(int number)
{
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

// A completed connection is the proof that the server is ready. Closing it may leave the server
// without clients, at which it would reset itself but for the -noreset it is started with.
bool answers(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

} // namespace

XorgServer::XorgServer()
{
    std::string pattern = (fs::temp_directory_path() / "xorg-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before start() launches the server that reads it.
    std::ofstream(folder + "/xorg.conf") << kConfig;
    start();
}

XorgServer::~XorgServer()
{
    // The server goes before the folder, as its configuration and log live there.
    server.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void XorgServer::start()
{
    // The search goes upwards from 20, clear of the low numbers desktops use; with 20 and 21 taken
    // the name becomes ":22".
    int number = 20;
    while (displayTaken(number))
        ++number;
    const std::string name = ":" + std::to_string(number);
    const std::string config = folder + "/xorg.conf", log = folder + "/xorg.log";

    // Not a child of this process: see DetachedProcess.
    server = std::make_unique<DetachedProcess>(std::vector<std::string>{
        "Xorg", name, "-config", config, "-noreset", "-nolisten", "tcp", "-logfile", log, "-novtswitch", "-sharevts",
        "-keeptty"});
    if (!server->started()) {
        why = "could not start Xorg";
        server.reset();
        return;
    }
    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        if (answers(name)) {
            displayName = name;
            return;
        }
        // A server that has died will not answer any more, so this ends the wait early instead of
        // using up the full limit.
        if (!server->alive()) {
            why = "Xorg ended at its start";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still empty means that the loop ran out of time; a server that died has set its own reason
    // above.
    if (why.empty())
        why = "Xorg did not answer on " + name + " within a minute";
    if (!fs::exists(log))
        why += " without writing its log: is it installed (xserver-xorg-core, xserver-xorg-video-dummy)?";
    else
        why += "; its log ends:\n" + logTail();
    server->killNow();
    server.reset();
}

std::string XorgServer::logTail() const
{
    std::ifstream in(folder + "/xorg.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the end of the log, where a fatal error stands: of 5000 bytes, those from 3000 on. A
    // log that cannot be opened gives an empty text.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

} // namespace PlayerTest
