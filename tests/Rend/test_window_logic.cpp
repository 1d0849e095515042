// The window layer's pure parts (key codes, multisample search order) and the renderer's
// bookkeeping that needs no window.
#include "Rend/RecordingApp.h"
#include "Rend/platform/KeyCodes.h"
#include "Rend/platform/MultisampleSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets (or, given null, removes) an environment variable for the lifetime of the guard.
class ScopedEnv {
public:
    // The old value is copied at once, because the pointer from getenv() may not survive the
    // setenv() below. The name is kept as a bare pointer and must outlive the guard, which string
    // literals do.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = std::make_unique<std::string>(old);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts the old value back, or removes the variable if there was none. Guards for the same name
    // nest correctly, since they are destroyed in reverse order.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Null means the variable was not set, which is different from being set to an empty string.
    std::unique_ptr<std::string> old_;
};

// A key symbol with its modifier state and the code expected for it, where 0 stands for a key that
// yields none.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    Uint16 mod;
    int code;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Shift and Caps Lock cancel each other, so both together give a small 'a'. Control turns a letter
// into its control character: 'c' is 99, and 99 - 96 = 3. Without Num Lock a keypad digit acts as
// the navigation key printed on it, so keypad 7 gives 278 like Home, while 5 has no such key and
// gives 0.
const KeyCase kKeys[] = {
    {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
    {"Enter", SDLK_RETURN, KMOD_NONE, 13},
    {"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE, 13},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
    {"Tab", SDLK_TAB, KMOD_NONE, 9},
    {"Space", SDLK_SPACE, KMOD_NONE, ' '},
    {"Delete", SDLK_DELETE, KMOD_NONE, 0},
    {"PageUp", SDLK_PAGEUP, KMOD_NONE, 280},
    {"PageDown", SDLK_PAGEDOWN, KMOD_NONE, 281},
    {"End", SDLK_END, KMOD_NONE, 279},
    {"Home", SDLK_HOME, KMOD_NONE, 278},
    {"Left", SDLK_LEFT, KMOD_NONE, 276},
    {"Up", SDLK_UP, KMOD_NONE, 273},
    {"Right", SDLK_RIGHT, KMOD_NONE, 275},
    {"Down", SDLK_DOWN, KMOD_NONE, 274},
    {"Insert", SDLK_INSERT, KMOD_NONE, 277},
    {"LetterA", SDLK_a, KMOD_NONE, 'a'},
    {"ShiftA", SDLK_a, KMOD_LSHIFT, 'A'},
    {"CapsLockA", SDLK_a, KMOD_CAPS, 'A'},
    {"ShiftWithCapsLockA", SDLK_a, KMOD_RSHIFT | KMOD_CAPS, 'a'},
    {"ControlC", SDLK_c, KMOD_LCTRL, 3},
    {"AltZ", SDLK_z, KMOD_LALT, 'z'},
    {"Digit", SDLK_7, KMOD_NONE, '7'},
    {"Punctuation", SDLK_COMMA, KMOD_NONE, ','},
    {"LayoutLetter", 0xE9, KMOD_NONE, 0xE9},  // é on a French layout
    {"KeypadDigitWithNumLock", SDLK_KP_7, KMOD_NUM, '7'},
    {"KeypadDigitWithoutNumLock", SDLK_KP_7, KMOD_NONE, 278},
    {"KeypadFiveWithoutNumLock", SDLK_KP_5, KMOD_NONE, 0},
    {"KeypadPlus", SDLK_KP_PLUS, KMOD_NONE, '+'},
    {"F1", SDLK_F1, KMOD_NONE, 0},
    {"Shift", SDLK_LSHIFT, KMOD_LSHIFT, 0},
    {"Control", SDLK_RCTRL, KMOD_RCTRL, 0},
    {"Alt", SDLK_LALT, KMOD_LALT, 0},
    {"CapsLock", SDLK_CAPSLOCK, KMOD_NONE, 0},
    {"Unknown", SDLK_UNKNOWN, KMOD_NONE, 0},
};

class KeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, AreTheCharacterTypedOrTheNavigationCode)
{
    // The braces zero the fields the test does not set, so the result cannot depend on stray data
    // there.
    SDL_Keysym key{};
    key.sym = GetParam().sym;
    key.mod = GetParam().mod;
    EXPECT_EQ(Rend::keyCode(key), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCodes, testing::ValuesIn(kKeys),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(MouseButtons, LeftRightMiddleAreOneTwoThreeOthersZero)
{
    // SDL numbers the middle button 2 and the right one 3, the other way round from the codes
    // expected here, so passing SDL's number through would fail on both.
    EXPECT_EQ(Rend::mouseButtonCode(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(Rend::mouseButtonCode(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(Rend::mouseButtonCode(SDL_BUTTON_MIDDLE), 3);
    EXPECT_EQ(Rend::mouseButtonCode(SDL_BUTTON_X1), 0);
    EXPECT_EQ(Rend::mouseButtonCode(SDL_BUTTON_X2), 0);
}

using Request = std::pair<int, int>;  // samples, sample buffers

// Describes a pretended driver and what the search must make of it: the sample count found, or -1
// if every request was refused.
struct SearchCase {
    const char* name;
    int driverMax;        // most samples a multisampled format has; 0: none multisampled
    bool plainFormats;    // whether formats without sample buffers exist
    int found;
    size_t requests;      // how many requests were made
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// A driver with at most 8 samples refuses 16 down to 9 and accepts the ninth request. With none
// multisampled, the 15 requests from 16 to 2 fail and the sixteenth, one sample without buffers,
// succeeds.
const SearchCase kSearches[] = {
    {"DriverOffersSixteen", 16, true, 16, 1},
    {"DriverOffersEight", 8, true, 8, 9},
    {"DriverOffersTwo", 2, true, 2, 15},
    {"NoMultisampledFormats", 0, true, 1, 16},
    {"NothingAtAll", 0, false, -1, 17},
};

class MultisampleSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(MultisampleSearch, CountsDownFromSixteenThenAsksWithoutSampleBuffers)
{
    const SearchCase& c = GetParam();
    std::vector<Request> asked;
    // Plays the driver: it notes the request, then accepts multisampled ones up to driverMax. With
    // driverMax 0 it refuses them all, as the search asks for at least 2 samples there.
    const int found = Rend::findMultisampleFormat([&](int samples, int buffers) {
        asked.emplace_back(samples, buffers);
        if (buffers)
            return samples <= c.driverMax;
        return c.plainFormats;
    });
    EXPECT_EQ(found, c.found);
    ASSERT_EQ(asked.size(), c.requests);

    std::vector<Request> expected;  // the full order: 16..2 with buffers, then 1 and 0 without
    for (int n = 16; n >= 2; --n)
        expected.emplace_back(n, 1);
    expected.emplace_back(1, 0);
    expected.emplace_back(0, 0);
    // The search stops at its first success, so what it asked must be the beginning of the full
    // order. That order has 15 + 2 = 17 entries, which is also the largest count in the table, so
    // resizing only ever shortens it.
    expected.resize(c.requests);
    EXPECT_EQ(asked, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, MultisampleSearch, testing::ValuesIn(kSearches),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Renderer, CurrentRendererIsTheLastConstructedAndNeverDangles)
{
    // Both objects are held by pointer so that the older can be destroyed first. The destructor
    // may clear the global pointer only if it still points to the object being destroyed.
    auto first = std::make_unique<RendTest::RecordingApp>();
    EXPECT_EQ(Rend::currentRenderer, first.get());
    auto second = std::make_unique<RendTest::RecordingApp>();
    EXPECT_EQ(Rend::currentRenderer, second.get());
    first.reset();  // not the current one: leaves it alone
    EXPECT_EQ(Rend::currentRenderer, second.get());
    second.reset();
    EXPECT_EQ(Rend::currentRenderer, nullptr);
}

TEST(Renderer, StartsWithDefaultSettingsAndNoWindow)
{
    RendTest::RecordingApp app;
    const Rend::WindowSettings& s = app.getWindowSettings();
    EXPECT_EQ(s.title, "Morvi");
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.refreshRate, -1);
    EXPECT_FALSE(app.hasWindow());
    EXPECT_EQ(app.getWindowWidth(), 0);
    EXPECT_EQ(app.getViewportWidth(), 0);
    EXPECT_EQ(app.getCamera(), nullptr);
    // Both calls must be harmless without a window, and the empty log shows that neither reached
    // the application's recorded callbacks.
    app.swapBuffers();  // nothing to present yet
    app.quit();         // nothing to close yet
    EXPECT_TRUE(app.log.empty());
}

TEST(Renderer, TimerReadsSecondsBetweenReadings)
{
    RendTest::RecordingApp app;
    app.resetTimer();
    EXPECT_EQ(app.getTime(), 0.0);
    SDL_Delay(30);
    app.updateTimer();
    const double first = app.getFrameTime();
    // The bounds lie 1 ms below the delays to leave room for clock rounding. There is no upper
    // bound, since a busy machine may sleep far longer than asked.
    EXPECT_GE(first, 0.029);
    SDL_Delay(10);
    app.updateTimer();
    EXPECT_GE(app.getFrameTime(), 0.009);
    // The total time is the sum of the frame times since the reset, so about 0.03 + 0.01 seconds
    // here, whatever the real delays were.
    EXPECT_DOUBLE_EQ(app.getTime(), first + app.getFrameTime());
    app.resetTimer();
    EXPECT_EQ(app.getTime(), 0.0);
    EXPECT_EQ(app.getFrameTime(), 0.0);
}

TEST(Renderer, ReserveVertexBufferGrowsOnlyWhenTooSmallAndEmptiesIt)
{
    RendTest::RecordingApp app;
    app.reserveVertexBuffer(200);
    ASSERT_EQ(app.getVertexCapacity(), 200u);
    // Kept for comparing addresses. It stays valid while requests fit the capacity; after one that
    // grows the array, the pointer has to be fetched again.
    const Rend::ColoredVertex* array = app.getVertexBuffer();
    app.getVertexBuffer()[0].x = 5;
    app.setVertexCount(10);
    EXPECT_EQ(app.getVertexCount(), 10u);

    app.reserveVertexBuffer(100);  // fits: same array, emptied
    EXPECT_EQ(app.getVertexCapacity(), 200u);
    EXPECT_EQ(app.getVertexBuffer(), array);
    EXPECT_EQ(app.getVertexCount(), 0u);

    app.reserveVertexBuffer(300);  // grows: fresh default vertices
    EXPECT_EQ(app.getVertexCapacity(), 300u);
    // The first vertex had x = 5 in the old array, so 0 here shows that growing does not carry the
    // old contents over.
    const Rend::ColoredVertex& v = app.getVertexBuffer()[0];
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.a, 1.0f);

    app.setVertexCount(1000);  // never more than the array holds
    EXPECT_EQ(app.getVertexCount(), 300u);
}

// No window system at all: the first thing the window layer needs fails cleanly.
TEST(WindowFailure, NoDisplayIsAnErrorThatLeavesNothingOpen)
{
    // The guards come before the application, so they are destroyed after it and its shutdown
    // still sees the changed environment. Naming the x11 driver keeps SDL from trying another one
    // that might work.
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv display("DISPLAY", ":4242");
    RendTest::RecordingApp app;
    // Stays empty if run() returns normally, in which case the comparison below fails and reports
    // the missing exception.
    std::string error;
    try {
        app.run();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Unable to create window: no display (x11 not available)");
    EXPECT_TRUE(app.log.empty());
    EXPECT_FALSE(app.hasWindow());
    // A failed start must also shut the video subsystem down again, or the next test would begin
    // with it open.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// No display named at all: SDL would fall back to a driver that shows nothing, on which
// OpenGL cannot be loaded. The error says there is no display, with SDL's reason.
TEST(WindowFailure, NoDisplayNamedIsAnErrorThatSaysSo)
{
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    // All three variables have to go: a Wayland display alone could still give SDL something to
    // open, and a named driver would take away its own choice.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    RendTest::RecordingApp app;
    std::string error;
    try {
        app.run();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // rfind() with start position 0 can match only at the beginning, so this is a "starts with"
    // test. The text after the bracket is SDL's own and is left open.
    EXPECT_EQ(error.rfind("Unable to create window: no display (", 0), 0u) << error;
    EXPECT_TRUE(app.log.empty());
    EXPECT_FALSE(app.hasWindow());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

} // namespace
