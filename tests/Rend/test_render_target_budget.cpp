// The memory of the render targets a renderer resource names, counted on the show's memory
// account as the targets are made: a resource past it fails to load before the driver is
// asked for the target that passes it. Each case reads in a window of its own, so its
// renderer starts with no targets, on an empty account of half the budget (so that the
// targets filling it hold what the driver can make quickly).
#include "Rend/RecordingApp.h"
#include "Rend/SizedTarget.h"
#include "Rend/StateFixtures.h"
#include "Rend/VideoSession.h"

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/Stream.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/textures/TextureLibrary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Core::Ref;

class HoldVideo : public testing::Environment {
    void SetUp() override { RendTest::holdVideoSession(); }
};

const testing::Environment* const kHoldVideo = testing::AddGlobalTestEnvironment(new HoldVideo);

struct Target {
    const char* name;
    int32_t width, height;
    bool mipmap;
};

struct TargetsCase {
    const char* name;
    std::vector<Target> targets;
    const char* error; // null: the resource loads
    size_t made;       // targets the renderer holds afterwards
};

// 4096 x 4096 without mip levels: 64 MB of colour and 64 MB of depth-stencil.
constexpr Target kQuarter(const char* name)
{
    return {name, 4096, 4096, false};
}

std::string rendResourceBytes(const std::vector<Target>& targets)
{
    RendTest::registerAllClasses();
    for (const Target& t : targets)
        Rend::TextureLibrary::instance().addTexture(RendTest::targetTexture(t.name, t.width, t.height, t.mipmap));
    std::ostringstream out;
    Core::writeObject(out, Rend::makeRendResource());
    Rend::TextureLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    return out.str();
}

class RenderTargetBudget : public testing::TestWithParam<TargetsCase> {
protected:
    void SetUp() override
    {
        Core::FrameBudget::setScale(0.5);
        Core::MemoryBudget::reset();
    }
    void TearDown() override
    {
        Core::FrameBudget::setScale(1);
        Rend::TextureLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }
};

TEST_P(RenderTargetBudget, ResourcePastTheBudgetFailsBeforeMakingTheTargetThatPassesIt)
{
    const std::string bytes = rendResourceBytes(GetParam().targets);
    std::string error;
    size_t made = 0;
    RendTest::RecordingApp app;
    app.initHook = [&](RendTest::RecordingApp& renderer) {
        std::istringstream in(bytes);
        try {
            Core::readObject<Rend::RendResource>(in);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        made = renderer.getRenderTargets().size();
    };
    app.quitOnIdle(1);
    app.run();
    EXPECT_EQ(error, GetParam().error ? GetParam().error : "");
    EXPECT_EQ(made, GetParam().made);
}

const TargetsCase kCases[] = {
    {"FourLargeTargetsFillTheBudget", {kQuarter("a"), kQuarter("b"), kQuarter("c"), kQuarter("d")}, nullptr, 4},
    {"OnePixelMoreIsOver",
     {kQuarter("a"), kQuarter("b"), kQuarter("c"), kQuarter("d"), {"pixel", 1, 1, false}},
     "render target 'pixel' 1 x 1: 8 bytes more would make the show hold 536870920 bytes, over the budget of "
     "536870912",
     4},
    // Every level down to 1 x 1: 22,369,621 texels of colour.
    {"MipLevelsCountEveryLevel",
     {kQuarter("a"), kQuarter("b"), kQuarter("c"), {"mipped", 4096, 4096, true}},
     "render target 'mipped' 4096 x 4096: 156587348 bytes more would make the show hold 559240532 bytes, over "
     "the budget of 536870912",
     3},
    {"DriversLargestSizeIsRefusedByTheBudget",
     {{"huge", 16384, 16384, false}},
     "render target 'huge' 16384 x 16384: 2147483648 bytes more would make the show hold 2147483648 bytes, over "
     "the budget of 536870912",
     0},
};
INSTANTIATE_TEST_SUITE_P(Targets, RenderTargetBudget, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TargetsCase>& info) { return info.param.name; });

static_assert(Core::MemoryBudget::kBytes / 2 == 4 * 4096.0 * 4096 * 8, "the cases fill the budget with four targets");

} // namespace
