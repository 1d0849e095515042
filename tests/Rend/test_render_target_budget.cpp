// The memory of the render targets a renderer resource names, counted on the show's memory
// account as the targets are made: a resource past it fails to load before the driver is
// asked for the target that passes it. Each case reads in a window of its own, so its
// renderer starts with no targets, on an empty account.
#include "Rend/RecordingApp.h"
#include "Rend/SizedTarget.h"
#include "Rend/StateFixtures.h"
#include "Rend/VideoSession.h"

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

// 8192 x 4096 without mip levels: 128 MB of colour and 128 MB of depth-stencil.
constexpr Target kQuarter(const char* name)
{
    return {name, 8192, 4096, false};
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
    void SetUp() override { Core::MemoryBudget::reset(); }
    void TearDown() override
    {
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
     "render target 'pixel' 1 x 1: 8 bytes more would make the show hold 1073741832 bytes, over the budget of "
     "1073741824",
     4},
    // Every level down to 1 x 1: 44,739,242 texels of colour.
    {"MipLevelsCountEveryLevel",
     {kQuarter("a"), kQuarter("b"), kQuarter("c"), {"mipped", 8192, 4096, true}},
     "render target 'mipped' 8192 x 4096: 313174700 bytes more would make the show hold 1118481068 bytes, over "
     "the budget of 1073741824",
     3},
    {"DriversLargestSizeIsRefusedByTheBudget",
     {{"huge", 16384, 16384, false}},
     "render target 'huge' 16384 x 16384: 2147483648 bytes more would make the show hold 2147483648 bytes, over "
     "the budget of 1073741824",
     0},
};
INSTANTIATE_TEST_SUITE_P(Targets, RenderTargetBudget, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TargetsCase>& info) { return info.param.name; });

static_assert(Core::MemoryBudget::kBytes == 4 * 8192.0 * 4096 * 8, "the cases fill the budget with four targets");

} // namespace
