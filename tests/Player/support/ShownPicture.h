// ShownPicture: what the screen shows of a full-screen show, read back through X: the show's
// picture scaled to fill a monitor with its proportions kept and centred, the rest black.
// Pixels are read from a drawable: the root window (whatever windows are there) on a server
// that draws windows into the screen, or the player's window where each window keeps its own
// pixels (XWayland's). Test support only.
#pragma once

#include "Player/support/DisplayLayout.h"

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace PlayerTest {

using XDrawable = unsigned long; // Xlib's Drawable

// The show's own size: its picture's proportions.
constexpr int kShowWidth = 1024, kShowHeight = 768;

// Where the picture stands within `area`: as large as fits, centred.
ScreenRect pictureIn(const ScreenRect& area);

// The pixels of `area` of `drawable` (its own coordinates), row by row, 24 bits each; empty
// where they cannot be read.
std::vector<uint32_t> pixelsOf(_XDisplay* display, XDrawable drawable, const ScreenRect& area);

// What is wrong with `area` of `drawable` as a monitor showing the show: a bar beside (or
// above and below) the picture that is not black, a picture all of one colour, or an edge of
// the picture that is black all along (a picture smaller than it should be). Empty when
// nothing is.
std::string letterboxFault(_XDisplay* display, XDrawable drawable, const ScreenRect& area);

} // namespace PlayerTest
