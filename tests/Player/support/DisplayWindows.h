// DisplayWindows: the test's own X connection to the display (DISPLAY), to see which windows
// are on screen: the player's, its error box. Test support only.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

struct _XDisplay;

namespace PlayerTest {

class DisplayWindows {
public:
    DisplayWindows(); // connects, trying again a while when a busy server turns it away
    ~DisplayWindows();
    DisplayWindows(const DisplayWindows&) = delete;
    DisplayWindows& operator=(const DisplayWindows&) = delete;

    bool connected() const { return display != nullptr; }
    // Whether a window of this title (made by `owner`, unless 0) is on screen. The virtual X
    // server runs no window manager, so a program's windows are children of the root window.
    bool showsWindowTitled(const std::string& title, pid_t owner = 0) const;

private:
    _XDisplay* display = nullptr;
};

} // namespace PlayerTest
