// What every post effect leaves behind once it has drawn: the enable bits as it found them,
// depth writes on, the matrix stacks, matrix mode and viewport as before, no program and
// no texture left bound in the renderer, and no GL error. A stack pushed and not popped
// would overflow after a few dozen frames; a texture or program left bound would change
// whatever the track draws next.
#include "EFX/FrameState.h"
#include "EFX/PostEffectFixture.h"

#include "Core/variables/EnumVariable.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/post/BlurEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/image/DissolveEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/GlowEffect.h"
#include "EFX/image/NoiseEffect.h"
#include "EFX/post/RadialBlurEffect.h"
#include "EFX/post/SpiralBlurEffect.h"
#include "EFX/post/TextureProgramEffect.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace PostEffectTesting;

using Settings = std::vector<std::pair<const char*, const char*>>; // string or enumeration parameters

// Runs each effect once with working inputs and compares the GL state around the draw. The fixture
// loads every picture and program that some row needs, and the row then creates its effect and
// names its inputs. Before the draw the test sets state that an effect is likely to change, so
// that leaving it changed becomes visible. Some values must return to what they were, while depth
// writes and the matrix mode must end at fixed values whatever they were before. A last look at
// the window makes sure that an effect which drew nothing cannot pass.
struct StateCase {
    const char* name;
    Core::Ref<EFX::Effect> (*make)();
    Settings settings;
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

template <class E>
Core::Ref<EFX::Effect> makeEffect()
{
    // Each instance is an ordinary function the table can point to, so the effect is constructed
    // inside the running test and not while the table is built.
    return Core::Ref<EFX::Effect>(new E);
}

class PostEffectState : public PostEffectTest, public testing::WithParamInterface<StateCase> {
protected:
    void SetUp() override
    {
        PostEffectTest::SetUp();
        if (IsSkipped())
            return;
        // x ^ y is at most 63, so the grey reaches 252 without wrapping.
        addImage("picture", 64, 64, [](int x, int y) { return grey((x ^ y) * 4); });
        addImage("pattern", 4, 4, [](int x, int y) { return Pixel{uint8_t(x * 60), 128, 0, uint8_t(y * 80)}; });
        addInternal("target", 64, 64);
        for (const char* file : {"blur.glsl", "glow.glsl", "displacement.glsl", "tonemapping.glsl", "pixelate.glsl",
                                 "posterize.glsl", "dither_average.glsl", "dither_ordered.glsl", "dither_random.glsl",
                                 "dither_awp.glsl", "edges.glsl", "screenmix.glsl"})
            addShowProgram(file);
        // Half grey is stored as 128, the value the final check looks for.
        clearTo(0.5f, 0.5f, 0.5f, 1);
    }
};

TEST_P(PostEffectState, LeavesTheFrameStateAsItFoundIt)
{
    Core::Ref<EFX::Effect> effect = GetParam().make();
    // Comes before the settings because init stores the DrawMode default; a row that asks for
    // "screen" sets it afterwards.
    effect->init();
    for (const auto& [key, value] : GetParam().settings) {
        Core::Ref<Core::Variable> variable = effect->findVariable(key);
        // Stops on a misspelt key before any GL state is switched on, so nothing is left enabled
        // for the next test.
        ASSERT_TRUE(variable) << key;
        // Enumerations are chosen by the name of the entry, such as "Random" for "Dither";
        // everything else in the tables is a string.
        if (auto choice = Core::refCast<Core::EnumVariable>(variable))
            choice->setValueByName(value);
        else
            setString(*effect, key, value);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    // Off on purpose: depth writes must be on afterwards, which proves that the effect turns them
    // on and does not merely leave them alone.
    glDepthMask(GL_FALSE);
    // Likewise set to something other than the modelview mode expected at the end.
    glMatrixMode(GL_PROJECTION);
    const FrameState before = FrameState::read();

    effect->render(&renderer(), 0);

    const FrameState after = FrameState::read();
    EXPECT_TRUE(after.depthTest && after.cull && after.lighting) << "the enable bits come back";
    EXPECT_FALSE(after.blend || after.scissor || after.alphaTest) << "nor are others left on";
    EXPECT_TRUE(after.depthWrites) << "depth writes are on after every effect";
    EXPECT_EQ(after.matrixMode, GL_MODELVIEW);
    // Equal depths mean that each push had its pop; the depth is compared and not the matrices
    // themselves.
    EXPECT_EQ(after.projectionDepth, before.projectionDepth);
    EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after.viewport[i], before.viewport[i]);
    EXPECT_EQ(renderer().getCurrentProgram(), nullptr);
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(renderer().getBoundTexture(unit), nullptr) << "unit " << unit;
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
    // A set holding just 128 would mean that every pixel still has the clear colour. This applies
    // to the blurs too, although they are given a texture as destination.
    EXPECT_NE(window().redValues(0, 0, 640, 480), std::set<int>{128}) << "the effect drew";

    // The effect has restored these bits, so the test itself must switch them off for whatever
    // runs next.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
}

// Must stay above the table, which copies it while being built; objects in one source file are
// initialised in the order they are written.
const Settings kBlurInto = {{"Source", "picture"}, {"Destination", "target"}};

// The dither rows cover different needs: the average mode is the default and gets no pattern,
// "Random" is run with its patterns deliberately unset, and "AWP" gets both.
const StateCase kStateCases[] = {
    {"radialBlur", makeEffect<EFX::RadialBlurEffect>, kBlurInto},
    {"spiralBlur", makeEffect<EFX::SpiralBlurEffect>, kBlurInto},
    {"blur", makeEffect<EFX::BlurEffect>, kBlurInto},
    {"glow", makeEffect<EFX::GlowEffect>, kBlurInto},
    {"displacement", makeEffect<EFX::DisplacementEffect>, {{"Texture", "picture"}, {"Displacement Map", "pattern"}}},
    {"tonemapping", makeEffect<EFX::TonemappingEffect>, {{"Texture", "picture"}}},
    {"pixelate", makeEffect<EFX::PixelateEffect>, {{"Texture", "picture"}}},
    {"posterizeInTwoPasses", makeEffect<EFX::PosterizeEffect>, {{"Texture", "picture"}, {"DrawMode", "screen"}}},
    {"filter", makeEffect<EFX::FilterEffect>, {{"Texture", "picture"}, {"Filter", "edges.glsl"}}},
    {"blend", makeEffect<EFX::BlendEffect>, {{"Base", "picture"}, {"Decal", "pattern"}, {"Blender", "screenmix.glsl"}}},
    {"ditherAverage", makeEffect<EFX::DitherEffect>, {{"Texture", "picture"}}},
    {"ditherRandomWithoutPattern", makeEffect<EFX::DitherEffect>, {{"Texture", "picture"}, {"Dither", "Random"}}},
    {"ditherAwp", makeEffect<EFX::DitherEffect>,
     {{"Texture", "picture"}, {"Pattern 1", "pattern"}, {"Pattern 2", "pattern"}, {"Dither", "AWP"}}},
    {"noise", makeEffect<EFX::NoiseEffect>, {{"Noise", "pattern"}}},
    {"dissolve", makeEffect<EFX::DissolveEffect>, {{"Texture", "picture"}, {"Pattern", "pattern"}}},
};
INSTANTIATE_TEST_SUITE_P(Effects, PostEffectState, testing::ValuesIn(kStateCases), caseName<StateCase>);

} // namespace
