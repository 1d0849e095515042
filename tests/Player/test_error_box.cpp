// The `player` program as a user runs it, with a show that fails to load: its error box
// comes up under the virtual X server, and Ctrl+C or SIGTERM to its process group still
// end it, box and all. No other test shows a box: they all run with the frame-capture hook.
#include "PlayerProcess.h"

#include "CaseName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using testing::HasSubstr;

using DisplayHandle = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// A window that ends between listing and asking about it is not an error here.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Whether a window of this title is on screen. The virtual X server runs no window manager,
// so a program's windows are children of the root window.
bool showsWindowTitled(Display* display, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XTextProperty name{};
        XWindowAttributes attributes{};
        if (XGetWMName(display, children[i], &name) && name.value) {
            found = title == reinterpret_cast<const char*>(name.value) &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
            XFree(name.value);
        }
    }
    if (children)
        XFree(children);
    return found;
}

struct StopSignal {
    std::string name;
    int signal;
};

void PrintTo(const StopSignal& c, std::ostream* os)
{
    *os << c.name;
}

class ErrorBoxTest : public testing::TestWithParam<StopSignal> {};

TEST_P(ErrorBoxTest, SignalToTheGroupEndsTheProgramAndItsBox)
{
    const StopSignal& c = GetParam();
    const DisplayHandle display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display) << "needs an X server (DISPLAY)";
    XSetErrorHandler(ignoreXErrors);

    PlayerProcess player; // an empty folder: there is no show to load
    // The box comes up within seconds; the timeout only catches a deaf box.
    const PlayerRun run = player.signalGroupWhen(
        [&] { return showsWindowTitled(display.get(), "std::runtime_error"); }, c.signal, 120);
    ASSERT_FALSE(run.timedOut) << "still running " << run.secondsAfterSignal << " s after the signal (-1: none sent)";
    ASSERT_GE(run.secondsAfterSignal, 0) << "no error box came up; the player ended with exit code "
                                         << run.exitCode << "\n" << run.errorText;
    EXPECT_EQ(run.endSignal, c.signal) << "exit code " << run.exitCode;
    // Both end at the signal: a tenth of a second on an idle machine, three and a half at most
    // seen under a load of five runnable threads a core, where the sanitized process's own
    // teardown waits for the processor. The bound only catches a box that outlives the signal.
    EXPECT_LT(run.secondsAfterSignal, 20.0) << "from the signal until the player and its box had ended";
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppz: Unable to open PPZ file"));
    RecordProperty("secondsAfterSignal", std::to_string(run.secondsAfterSignal));
}

const StopSignal kStopSignals[] = {
    {"Interrupt", SIGINT},  // Ctrl+C in a terminal
    {"Terminate", SIGTERM}, // `timeout`, a service manager, logging out
};

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxTest, testing::ValuesIn(kStopSignals), PlayerTest::caseName<StopSignal>);

} // namespace
