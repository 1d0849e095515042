// XorgServer: a real X server, Xorg with the dummy video driver, with monitors as a desktop
// has them (a virtual framebuffer X server has one screen and no monitors): sixteen outputs,
// DUMMY0 lit at 1920x1080 (also 800x600, as a user may set it) and the others dark until
// xrandr lights them with a mode the driver lists (`--addmode DUMMY1 1280x1024`). Its
// configuration and log live in a temporary folder of its own. It is not a child of the
// process that starts it (DetachedProcess). Test support.
#pragma once

#include "Player/support/PrivateFolder.h"
#include "Player/support/desktop/DetachedProcess.h"

#include <memory>
#include <string>

namespace PlayerTest {

class XorgServer {
public:
    // Starts the server on a display number it chooses free and waits until it answers; it
    // ends, and its folder goes, with the object.
    XorgServer();

    bool running() const { return !displayName.empty(); }
    const std::string& failure() const { return why; } // why it is not running
    const std::string& name() const { return displayName; } // ":N"

private:
    void start();
    std::string logTail() const;

    PrivateFolder folder{"xorg"}; // its configuration and log
    std::string displayName;
    std::string why;
    std::unique_ptr<DetachedProcess> server; // ends before its folder goes
};

} // namespace PlayerTest
