// UserWindow: a plain window of the user's, another program's as far as the player can tell:
// made through a connection of its own at a place it asks for (as a program that remembers
// where it was does), filled with one colour, and gone with the object. Test support.
#pragma once

#include "Player/support/DisplayLayout.h"

#include <string>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

class UserWindow {
public:
    UserWindow(const std::string& displayName, const ScreenRect& place, unsigned long colour);
    ~UserWindow(); // the window goes with the connection
    UserWindow(const UserWindow&) = delete;
    UserWindow& operator=(const UserWindow&) = delete;

    bool made() const { return window != 0; }
    // Waits until it is on the screen, and in a window manager's frame when `framed`; false
    // when it never is (a hang detector's limit).
    bool waitUntilShown(bool framed) const;
    // Where it is on the screen ("WxH+X+Y", PlayerWindows' placeOnScreen).
    std::string place() const;
    // Asks the window manager to make it the active window, as a taskbar does.
    void activate() const;
    unsigned long id() const { return window; }

private:
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};

} // namespace PlayerTest
