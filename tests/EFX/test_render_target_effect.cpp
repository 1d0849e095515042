// The render-target effect on the renderer's real targets: which target is selected after
// it, which buffers it clears with which values (the clear mask's values are not its
// indices), names the renderer lacks, and the selection passed from effect to effect.
#include "EFX/EffectGLTest.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/image/RenderTargetEffect.h"
#include "Math/Envelope.h"

#include <array>
#include <string>

namespace {

using EFXTest::near;
using EFXTest::rgba;
using EFXTest::show;

// The fixture gives the window known contents in all three buffers, so a test can tell a cleared
// buffer from an untouched one. Pixel, depth and stencil reads come from whichever target is
// selected, which is why the tests select the target they want to check before reading it.
class RenderTargetEffectTest : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        // The window: red, depth 0.5, stencil 0.
        glClearColor(1, 0, 0, 1);
        // Depth 0.5 is neither the effect's default of 1 nor the 0.25 set below, so a depth clear
        // by either value shows.
        glClearDepth(0.5);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Clear values are context state that outlasts the clear; the 0.5 must not be left for a
        // later clear to pick up.
        glClearDepth(1);
    }

    // Returns the renderer's target of that name if there is one and creates a 64x64 one
    // otherwise. A target that is found keeps its old contents, so a test that depends on them has
    // to paint it first.
    Core::Ref<Rend::PBuffer> target(const std::string& name)
    {
        if (Core::Ref<Rend::PBuffer> found = renderer().findRenderTarget(name))
            return found;
        return renderer().createRenderTarget(name, 64, 64, false);
    }

    // The clear mask is chosen by the enum's text, such as "color, depth"; the other variables
    // keep their defaults until a test sets them.
    static Core::Ref<EFX::RenderTargetEffect> makeEffect(const std::string& targetName, const char* clearMask)
    {
        Core::Ref<EFX::RenderTargetEffect> effect(new EFX::RenderTargetEffect);
        set<Core::StringVariable>(*effect, "RenderTarget", targetName);
        Core::refCast<Core::EnumVariable>(effect->findVariable("ClearMask"))->setValueByName(clearMask);
        return effect;
    }

    // Asks GL itself, so a change made by any route is seen.
    static std::array<float, 4> clearColour()
    {
        std::array<float, 4> c{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, c.data());
        return c;
    }
};

TEST_F(RenderTargetEffectTest, DefaultsSelectTheWindowAndClearOnlyItsDepthToOne)
{
    // Starting away from the window makes the null target below proof that the effect switched.
    renderer().setRenderTarget(target("offscreen")->getName());
    Core::Ref<EFX::RenderTargetEffect> effect(new EFX::RenderTargetEffect);
    effect->init();
    effect->render(&renderer(), 0);
    EXPECT_FALSE(renderer().getCurrentRenderTarget());
    EXPECT_FLOAT_EQ(readDepth(5, 5), 1.0f);
    EXPECT_TRUE(near(readPixel(5, 5), rgba(255, 0, 0))) << show(readPixel(5, 5));
    EXPECT_EQ(readStencil(5, 5), 0);
}

TEST_F(RenderTargetEffectTest, ClearsTheNamedTargetWithItsValuesAndLeavesItSelected)
{
    Core::Ref<Rend::PBuffer> offscreen = target("offscreen");
    Core::Ref<EFX::RenderTargetEffect> effect = makeEffect("offscreen", "color, depth");
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(0, 1, 0, 1));
    set<Core::FloatVariable>(*effect, "Depth", 0.25f);
    effect->render(&renderer(), 0);
    EXPECT_EQ(renderer().getCurrentRenderTarget(), offscreen);
    EXPECT_TRUE(near(readPixel(10, 10), rgba(0, 255, 0))) << show(readPixel(10, 10));
    // The depth buffer stores limited precision, so 0.25 may come back slightly rounded.
    EXPECT_NEAR(readDepth(10, 10), 0.25f, 1e-3);

    renderer().setRenderTarget("screen");
    EXPECT_TRUE(near(readPixel(10, 10), rgba(255, 0, 0))) << "the window was cleared";
    EXPECT_FLOAT_EQ(readDepth(10, 10), 0.5f);
}

TEST_F(RenderTargetEffectTest, IndexThreeOfTheMaskClearsTheStencilAlone)
{
    Core::Ref<EFX::RenderTargetEffect> effect = makeEffect("screen", "(none)");
    // Two keys of value 3, at times 0 and 10, hold the variable at index 3; rendering at time 1
    // falls between them, and the envelope overrides the "(none)" set by name.
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::Envelope::makeLinearKey(3, 0));
    envelope->insertKey(Math::Envelope::makeLinearKey(3, 10));
    Core::refCast<Core::EnumVariable>(effect->findVariable("ClearMask"))->setEnvelope(envelope);
    set<Core::IntegerVariable>(*effect, "Stencil", 5);
    effect->render(&renderer(), 1);
    EXPECT_EQ(readStencil(5, 5), 5);
    EXPECT_TRUE(near(readPixel(5, 5), rgba(255, 0, 0))) << show(readPixel(5, 5));
    EXPECT_FLOAT_EQ(readDepth(5, 5), 0.5f);
}

TEST_F(RenderTargetEffectTest, NoneSelectsWithoutClearingOrTouchingTheClearValues)
{
    // The target is painted blue with plain GL and the window selected again, so blue afterwards
    // means the effect switched without clearing. The clear colour is set last, to a value unlike
    // both blue and the effect's green.
    Core::Ref<Rend::PBuffer> offscreen = target("offscreen");
    renderer().setRenderTarget("offscreen");
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer().setRenderTarget("screen");
    renderer().setClearColor(0.25f, 0.5f, 0.75f, 1);

    Core::Ref<EFX::RenderTargetEffect> effect = makeEffect("offscreen", "(none)");
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(0, 1, 0, 1));
    effect->render(&renderer(), 0);
    EXPECT_EQ(renderer().getCurrentRenderTarget(), offscreen);
    EXPECT_TRUE(near(readPixel(10, 10), rgba(0, 0, 255))) << show(readPixel(10, 10));
    // These fractions are exact in binary floating point, so comparing for equality works.
    EXPECT_EQ(clearColour(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(RenderTargetEffectTest, EachEffectEndsTheTargetBeforeAndANameNoTargetHasMeansTheWindow)
{
    Core::Ref<Rend::PBuffer> first = target("first"), second = target("second");
    Core::Ref<EFX::RenderTargetEffect> toFirst = makeEffect("first", "color");
    Core::Ref<EFX::RenderTargetEffect> toSecond = makeEffect("second", "color");
    // No target called "nowhere" is ever created here.
    Core::Ref<EFX::RenderTargetEffect> toNowhere = makeEffect("nowhere", "color");
    set<Core::Vector4Variable>(*toFirst, "Color", Math::Vector4(0, 1, 0, 1));
    set<Core::Vector4Variable>(*toSecond, "Color", Math::Vector4(0, 0, 1, 1));
    set<Core::Vector4Variable>(*toNowhere, "Color", Math::Vector4(1, 1, 0, 1));

    toFirst->render(&renderer(), 0);
    toSecond->render(&renderer(), 0);
    EXPECT_EQ(renderer().getCurrentRenderTarget(), second);
    EXPECT_TRUE(near(readPixel(3, 3), rgba(0, 0, 255))) << show(readPixel(3, 3));
    toNowhere->render(&renderer(), 0);
    EXPECT_FALSE(renderer().getCurrentRenderTarget());
    // Pixel (300, 300) lies outside a 64x64 target's area, so yellow there also shows that the
    // clear was not confined to the previous target's size.
    EXPECT_TRUE(near(readPixel(300, 300), rgba(255, 255, 0))) << "the window is cleared";

    renderer().setRenderTarget("first"); // still green: the second effect did not draw there
    EXPECT_TRUE(near(readPixel(3, 3), rgba(0, 255, 0))) << show(readPixel(3, 3));
}

} // namespace
