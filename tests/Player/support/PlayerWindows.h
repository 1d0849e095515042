// PlayerWindows: the windows on an X display as a test finds them (a program's, a box by its
// title) and what a user does to them: a key pressed, the close button. Window and KeySym are
// Xlib's (XIDs), spelled so that this header leaves Xlib's macros out. Test support only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

using XWindow = unsigned long; // Xlib's Window
using XKeySym = unsigned long; // Xlib's KeySym

// The window's children, bottom to top.
std::vector<XWindow> childrenOf(_XDisplay* display, XWindow parent);

// The top-level windows, bottom to top (the root's children come in stacking order). Without
// a window manager programs' windows are the root's children.
std::vector<XWindow> topLevelWindows(_XDisplay* display);

bool isTitled(_XDisplay* display, XWindow window, const std::string& title);
bool isMapped(_XDisplay* display, XWindow window);

// The first mapped (unless `mappedOnly` is false) top-level window that `owner` made (when
// not 0) and titled `title` (when not empty), or 0.
XWindow findWindow(_XDisplay* display, pid_t owner, const std::string& title = "", bool mappedOnly = true);

// Every window on the screen, at any depth, each before its children.
std::vector<XWindow> allWindows(_XDisplay* display);

// The windows `owner` made, at any depth (under a window manager a program's window is in a
// frame of the manager's), viewable or not.
std::vector<XWindow> windowsOf(_XDisplay* display, pid_t owner);

// The first viewable window `owner` made, at any depth, or 0.
XWindow shownWindowOf(_XDisplay* display, pid_t owner);

// A key pressed and released over the window, as the keyboard would send it.
void sendKey(_XDisplay* display, XWindow window, XKeySym key);

// The window manager's close button: WM_DELETE_WINDOW.
void askToClose(_XDisplay* display, XWindow window);

// Sends the window's program a window manager's ping (_NET_WM_PING) and waits for its answer,
// which it gives from its event loop once it has taken every event that came before; false
// when none comes (a hang detector's limit).
bool answersPing(_XDisplay* display, XWindow window);

// The window that has the keyboard's focus, or 0.
XWindow focusedWindow(_XDisplay* display);

// Where the window is on the screen: "WxH+X+Y" in the root's coordinates, as outputState
// names a monitor's place; empty when it is gone.
std::string placeOnScreen(_XDisplay* display, XWindow window);

// Whether the screen shows more than one colour over `place` ("WxH+X+Y"), read from the root
// window, so whatever windows are there; false where no part of it is on the screen.
bool showsAPicture(_XDisplay* display, const std::string& place);

} // namespace PlayerTest
