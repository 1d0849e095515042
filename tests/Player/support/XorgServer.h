// XorgServer: a real X server, Xorg with the dummy video driver, whose one output shows
// 1920x1080 and can be switched to 1024x768 (the player's full-screen size) and 800x600
// through XRandR, as a desktop's monitor can (a virtual framebuffer X server has no modes to
// switch). One made without the player's size makes the player show its shows in a window.
// Its configuration and log live in a temporary folder of its own. It is not a child of the
// process that starts it (DetachedProcess). Test support.
#pragma once

#include "Player/support/DetachedProcess.h"

#include <memory>
#include <string>

namespace PlayerTest {

class XorgServer {
public:
    static constexpr int kDesktopWidth = 1920, kDesktopHeight = 1080;
    static constexpr const char* kDesktopMode = "1920x1080";
    static constexpr const char* kShowMode = "1024x768";
    // The show's mode as a modeline's clock and timings (xrandr --newmode takes them).
    static constexpr const char* kShowModeTimings = "65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync";
    static constexpr const char* kOtherMode = "800x600"; // as a user may switch to

    // Starts the server on a display number it chooses free and waits until it answers.
    explicit XorgServer(bool withShowMode = true);
    ~XorgServer(); // ends it and removes its folder

    bool running() const { return !displayName.empty(); }
    const std::string& failure() const { return why; } // why it is not running
    const std::string& name() const { return displayName; } // ":N"

private:
    void start();
    std::string logTail() const;

    std::string folder;
    std::string displayName;
    std::string why;
    std::unique_ptr<DetachedProcess> server;
};

} // namespace PlayerTest
