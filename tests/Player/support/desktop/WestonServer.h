// WestonServer: a Wayland compositor as a desktop runs one, Weston with its headless backend
// (one 1920x1080 output, drawn nowhere) and XWayland for X programs, for as long as the object
// lives. Its runtime folder (XDG_RUNTIME_DIR, with its socket and log) is a temporary one of
// its own, it reads no configuration, and it is no child of the process that starts it
// (DetachedProcess). Weston starts XWayland when the first X program connects; the X display
// it listens on is known at once. Test support.
#pragma once

#include "Player/support/PrivateFolder.h"
#include "Player/support/desktop/DetachedProcess.h"

#include <memory>
#include <string>

namespace PlayerTest {

class WestonServer {
public:
    static constexpr int kWidth = 1920, kHeight = 1080;

    // Starts it and waits until its X display listens; it ends (ending XWayland), and its
    // folder goes, with the object.
    WestonServer();

    bool running() const { return !displayName.empty(); }
    const std::string& failure() const { return why; } // why it is not running
    const std::string& name() const { return displayName; } // XWayland's ":N"

private:
    PrivateFolder folder{"weston"}; // private to its owner, as a runtime folder must be
    std::string displayName;
    std::string why;
    std::unique_ptr<DetachedProcess> compositor; // ends before its folder goes
};

} // namespace PlayerTest
