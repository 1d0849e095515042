// OnXorg: a test fixture on the binary's shared Xorg server (sharedServer). Each case has a
// connection of its own, which ignores X errors (a window or CRTC that changes while it is
// looked at), and starts from the desktop's mode; it is skipped, saying why, where the server
// could not start. Test support only.
#pragma once

#include "Player/support/SharedXorgServer.h"

#include <gtest/gtest.h>

#include <memory>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};
using DisplayHandle = std::unique_ptr<_XDisplay, DisplayCloser>;

// A connection to `on` that ignores X errors, its desktop put at its own mode; null when
// the server cannot be reached.
DisplayHandle connectAtDesktopMode(const XorgServer& on);

class OnXorg : public testing::Test {
protected:
    void SetUp() override;

    DisplayHandle display;
};

} // namespace PlayerTest
