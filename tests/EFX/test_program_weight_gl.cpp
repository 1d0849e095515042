// The effects that draw through GLSL programs count each draw's fill times the program's
// weight: through a program that loops 20,000 times a pixel (given the weight such a program
// is timed at), a full-view frame is cut where drawn and the tally stays within the fill
// budget, while the same effect through a plain program draws; and each effect's load-time
// cost counts the weight as well.
#include "EFX/PostEffectFixture.h"

#include "Core/budget/FrameBudget.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/post/BlurEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/TextureProgramEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace PostEffectTesting;

constexpr int kBackground = 128;
// What a program of 20,000 folds a pixel is timed at on llvmpipe (1,300 to 2,000 plain pixels).
constexpr double kHeavyWeight = 1500;

// Reads every sampler the effects bind, then folds the sum `steps` times a pixel.
std::string looping(int steps)
{
    return RendTest::foldingProgramText(steps, 1, {"Texture", "Texture0", "Texture1", "DisplacementMap"});
}

struct WeightedCase {
    const char* name;
    const char* program;                            // the name the effect finds its program by
    std::function<Core::Ref<EFX::Node>()> make;     // the effect, drawing from "white" (and "target")
    bool drawsOnScreen;
    friend void PrintTo(const WeightedCase& c, std::ostream* os) { *os << c.name; }
};

template <class E>
std::function<Core::Ref<EFX::Node>()> effect(std::function<void(E&)> setup)
{
    return [setup] {
        Core::Ref<E> e(new E);
        setup(*e);
        e->init();
        return Core::Ref<EFX::Node>(e);
    };
}

class WeightedDraw : public OnGreyTest<kBackground>, public testing::WithParamInterface<WeightedCase> {
protected:
    void SetUp() override
    {
        OnGreyTest::SetUp();
        if (IsSkipped())
            return;
        addImage("white", 2, 2, [](int, int) { return grey(255); });
        addInternal("target", 640, 480);
    }
    void TearDown() override
    {
        renderer().resetStatistics(); // a cut frame would refuse the next test's draws
        OnGreyTest::TearDown();
    }

    // The effect through a program of `steps` folds a pixel that weighs `weight`: its load-time
    // cost, and one frame drawn from an empty tally.
    Core::FrameCost drawThrough(int steps, double weight)
    {
        addProgram(GetParam().program, looping(steps), weight);
        const Core::Ref<EFX::Node> node = GetParam().make();
        EFX::Node::SharedCosts shared;
        const Core::FrameCost cost = node->frameCost(shared);
        renderer().resetStatistics();
        node->render(&renderer(), 0);
        return cost;
    }
};

TEST_P(WeightedDraw, APlainProgramDraws)
{
    drawThrough(1, RendTest::kShowProgramWeight);
    EXPECT_FALSE(renderer().isFrameCut());
    EXPECT_GT(renderer().getFrameTally().fill, 0);
    if (GetParam().drawsOnScreen)
        EXPECT_FALSE(untouched());
}

TEST_P(WeightedDraw, AHeavyProgramsFullViewFrameIsCutWhereDrawn)
{
    const Core::FrameCost plainCost = drawThrough(1, RendTest::kShowProgramWeight);
    const double plainFill = renderer().getFrameTally().fill;
    renderer().removeProgram(renderer().findProgram(GetParam().program));
    clearTo(kBackground / 255.0f, kBackground / 255.0f, kBackground / 255.0f, 1);

    const Core::FrameCost heavyCost = drawThrough(20000, kHeavyWeight);
    EXPECT_TRUE(renderer().isFrameCut());
    EXPECT_LE(renderer().getFrameTally().fill, Core::FrameBudget::fill());
    EXPECT_LT(renderer().getFrameTally().fill, plainFill);
    if (GetParam().drawsOnScreen)
        EXPECT_TRUE(untouched());
    EXPECT_GT(heavyCost.fill, 20 * plainCost.fill);
}

const WeightedCase kWeighted[] = {
    {"filter", "weighed", effect<EFX::FilterEffect>([](EFX::FilterEffect& e) {
         setString(e, "Texture", "white");
         setString(e, "Filter", "weighed");
     }),
     true},
    {"blend", "weighed", effect<EFX::BlendEffect>([](EFX::BlendEffect& e) {
         setString(e, "Base", "white");
         setString(e, "Decal", "white");
         setString(e, "Blender", "weighed");
     }),
     true},
    {"posterize", "posterize.glsl",
     effect<EFX::PosterizeEffect>([](EFX::PosterizeEffect& e) { setString(e, "Texture", "white"); }), true},
    {"displacement", "displacement.glsl", effect<EFX::DisplacementEffect>([](EFX::DisplacementEffect& e) {
         setString(e, "Displacement Map", "white");
         setString(e, "Texture", "white");
     }),
     true},
    {"dither", "dither_average.glsl",
     effect<EFX::DitherEffect>([](EFX::DitherEffect& e) { setString(e, "Texture", "white"); }), true},
    {"blur", "blur.glsl", effect<EFX::BlurEffect>([](EFX::BlurEffect& e) {
         setString(e, "Source", "white");
         setString(e, "Destination", "target");
     }),
     false},
};
INSTANTIATE_TEST_SUITE_P(Effects, WeightedDraw, testing::ValuesIn(kWeighted), caseName<WeightedCase>);

} // namespace
