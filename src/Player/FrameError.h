// rethrowFrameError: for a catch block around a frame's update or render. It names the show
// in what the frame threw, as the load names it in its own errors, with what the frame was
// doing and the show's time in the frame watchdog's words (Core::FrameActivity): `demo.ppc:
// drawing effect "wide" at 0.00 s of the show: <message>`, as the same standard type
// (Core::rethrowWithContext). Catches nothing itself.
#pragma once

#include "Core/budget/FrameActivity.h"

#include <string>

// Call only while an exception is being handled. `outside` words an exception thrown outside
// every scope: "updating the frame" or "drawing the frame". The watchdog's interrupt, a
// message that names `fileName` already and an exception that is no std::exception go on
// unchanged.
[[noreturn]] void rethrowFrameError(const std::string& fileName, Core::FrameActivity::Verb outside);
