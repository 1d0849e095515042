// OnXorg: a test fixture on the binary's shared Xorg server (sharedServer). Each case has a
// connection of its own, which ignores X errors (a window or CRTC that changes while it is
// looked at), and starts from the desktop's layout (kDesktopLayout); it is skipped, saying
// why, where the server could not start. Test support only.
#pragma once

#include "Player/support/desktop/SharedXorgServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};
using DisplayHandle = std::unique_ptr<_XDisplay, DisplayCloser>;

// xrandr's arguments for the desktop each case starts from: DUMMY0 alone at 1920x1080, the
// primary, at 96 dpi (a case before may have left other monitors, sizes or millimetres).
extern const char* const kDesktopLayout;

// A connection to `displayName` that ignores X errors; null when it cannot be reached.
DisplayHandle connectTo(const std::string& displayName);

class OnXorg : public testing::Test {
protected:
    void SetUp() override;

    DisplayHandle display;
};

} // namespace PlayerTest
