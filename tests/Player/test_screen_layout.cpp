// A layout read through a long-lived X connection is the server's as it is now: the screen's
// size and millimetres another client set since the connection opened (as xrandr sets them),
// never those the connection read when it opened.
#include "Player/support/DesktopModes.h"
#include "Player/support/OnXorg.h"
#include "Player/support/SharedXorgServer.h"

#include "Rend/platform/ScreenLayout.h"

#include <gtest/gtest.h>

#include <string>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/Xlib.h>

namespace {

using PlayerTest::sharedServer;
using Rend::ScreenLayout;

struct ChangeCase {
    std::string name;
    std::string xrandr; // another client's change
    ScreenLayout::Size expected;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenReadTest : public PlayerTest::OnXorg, public testing::WithParamInterface<ChangeCase> {
protected:
    void TearDown() override
    {
        std::string why;
        if (display)
            EXPECT_TRUE(PlayerTest::runXrandr(sharedServer->name(), "--fb 1920x1080 --dpi 96", why)) << why;
    }
};

TEST_P(ScreenReadTest, IsTheServersNow)
{
    const ChangeCase& c = GetParam();
    const ScreenLayout first = ScreenLayout::read(display.get());
    ASSERT_TRUE(first.size);
    std::string why;
    ASSERT_TRUE(PlayerTest::runXrandr(sharedServer->name(), c.xrandr, why)) << why;
    const ScreenLayout now = ScreenLayout::read(display.get());
    ASSERT_TRUE(now.size);
    EXPECT_EQ(now.size->width, c.expected.width);
    EXPECT_EQ(now.size->height, c.expected.height);
    EXPECT_EQ(now.size->widthMm, c.expected.widthMm);
    EXPECT_EQ(now.size->heightMm, c.expected.heightMm);
}

const ChangeCase kChanges[] = {
    {"TheUsersDensity", "--dpi 192", {1920, 1080, 254, 142}},
    {"AWiderScreen", "--fb 2048x1080 --fbmm 600x300", {2048, 1080, 600, 300}},
};

INSTANTIATE_TEST_SUITE_P(AnotherClient, ScreenReadTest, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

} // namespace
