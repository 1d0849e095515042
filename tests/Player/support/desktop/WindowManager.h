// WindowManager: openbox, a reparenting window manager (each program's window goes into a
// frame window of its own), managing an X display for as long as the object lives. It reads
// no user's configuration, and is no child of the process that starts it (DetachedProcess).
// Test support.
#pragma once

#include "Player/support/PrivateFolder.h"
#include "Player/support/desktop/DetachedProcess.h"

#include <memory>
#include <string>

namespace PlayerTest {

class WindowManager {
public:
    // Starts it and waits until it manages the screen; it ends, and its folder goes, with the object.
    explicit WindowManager(const std::string& display);

    bool running() const { return manager != nullptr; }
    const std::string& failure() const { return why; } // why it is not running

private:
    PrivateFolder folder{"window-manager"}; // its configuration, cache and output
    std::string why;
    std::unique_ptr<DetachedProcess> manager; // ends before its folder goes
};

} // namespace PlayerTest
