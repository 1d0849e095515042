// What each render state does in OpenGL, read back with glGet: the values a state sets, what
// the renderer's default of its kind puts back, the state mask, texture environments,
// shaders and index batches. All tests share one window.
#include "Rend/GLStateProbe.h"
#include "Rend/GLTest.h"
#include "Rend/IndexBatch.h"
#include "Rend/programs/Shader.h"
#include "Rend/StateFixtures.h"
#include "Rend/states/TextureEnv.h"

#include <GL/glew.h>

#include <functional>
#include <ostream>

namespace {

using namespace RendTest;
using Core::Ref;

// Snapshot values are floats, so enum constants are converted before they go in a table. The ones
// used here fit in 16 bits, which a float holds exactly, so comparing with == is sound.
float f(GLenum e)
{
    return static_cast<float>(e);
}

class StatesGL : public GLTest {
protected:
    // The mask is cleared before the defaults are applied, because applyDefaultStates skips masked
    // kinds. The last call takes any error left by this setup, so that a test's own checks see
    // only what the test caused.
    void SetUp() override
    {
        GLTest::SetUp();
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        glError();
    }
    // The window outlives the test, so a mask or a changed state left here would reach the next
    // one. The order is the same as in SetUp, for the same reason.
    void TearDown() override
    {
        renderer().resetStateMask();
        renderer().applyDefaultStates();
    }
};

// What culling returns to without a state, or with its kind masked.
const GLSnapshot kCullingDefaults = {
    {"cull", {0}}, {"cullFace", {f(GL_BACK)}}, {"frontFace", {f(GL_CCW)}}, {"twoSide", {0}}};

// One row of the table below: how to build a state, and what GL must report with it on and after
// it ends.
struct ApplyCase {
    const char* name;
    // A factory rather than a state: each test builds its own object when it runs, so no row or
    // test can see another's changes.
    std::function<Ref<Rend::State>()> make;
    // Names left out are not compared, so a row lists just the values it is about.
    GLSnapshot expected;            // after the state is applied
    // A state may set more than is listed here. Fog, for example, sets mode, density and colour,
    // but only the enable switch is expected to go back.
    std::vector<std::string> reset; // what the default of the kind sets again
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// Turns a fixture's typed factory into one that returns the base type, with an optional change
// made while the concrete type is still known. Rows that pass a lambda must name S explicitly,
// since it cannot be deduced from a lambda meant for a std::function.
template <class S>
std::function<Ref<Rend::State>()> with(Ref<S> (*make)(), std::function<void(S&)> change = {})
{
    // Both are captured by value, because the closure is stored in the table long after this call
    // returns.
    return [make, change] {
        Ref<S> s = make();
        // A row without a change leaves an empty std::function, and calling that would throw.
        if (change)
            change(*s);
        return Ref<Rend::State>(s);
    };
}

const std::vector<std::string> kAlpha = {"alphaTest", "alphaFunc", "alphaRef"};
const std::vector<std::string> kBlend = {"blend",       "blendEquation", "blendSrcRGB",
                                         "blendDstRGB", "blendSrcAlpha", "blendDstAlpha"};
const std::vector<std::string> kCull = {"cull", "cullFace", "frontFace", "twoSide"};
// Specular, emission and shininess are absent, although some rows set them: the tests do not
// expect the default to put those back.
const std::vector<std::string> kMaterial = {"colorMaterial", "colorMaterialFace", "colorMaterialParameter",
                                            "currentColor",  "frontAmbient",      "frontDiffuse",
                                            "backAmbient",   "backDiffuse"};
const std::vector<std::string> kDepth = {"depthTest", "depthFunc", "depthWrite"};

// Expected values combine the changed fixtures with each row's lambda, so a new fixture value
// needs its rows updated too. Out-of-range input has a fallback that depends on the kind: function
// 8 becomes GL_ALWAYS for alpha but GL_LESS for stencil, and stencil operations 8 and -1 both
// become GL_KEEP. Numeric limits are clamped: fog density -1 is sent as 0, and shininess 1000 as
// 128, the most fixed-function GL accepts.
const ApplyCase kApplyCases[] = {
    {"Alpha", with(changedAlpha), {{"alphaTest", {1}}, {"alphaFunc", {f(GL_GREATER)}}, {"alphaRef", {0.25f}}}, kAlpha},
    {"AlphaFunctionOutOfRangeIsAlways", with<Rend::AlphaState>(changedAlpha, [](auto& s) { s.setFunction(8); }),
     {{"alphaTest", {1}}, {"alphaFunc", {f(GL_ALWAYS)}}},
     kAlpha},
    {"Blend",
     with(changedBlend),
     {{"blend", {1}},
      {"blendEquation", {f(GL_MIN)}},
      {"blendSrcRGB", {f(GL_ONE)}},
      {"blendDstRGB", {f(GL_ONE_MINUS_SRC_COLOR)}},
      {"blendSrcAlpha", {f(GL_DST_ALPHA)}},
      {"blendDstAlpha", {f(GL_ONE_MINUS_DST_ALPHA)}}},
     kBlend},
    {"BlendNotSeparateUsesTheColourFactorsForAlphaToo",
     with<Rend::BlendState>(changedBlend, [](auto& s) { s.setSeparate(false); }),
     {{"blendSrcRGB", {f(GL_ONE)}}, {"blendSrcAlpha", {f(GL_ONE)}}, {"blendDstAlpha", {f(GL_ONE_MINUS_SRC_COLOR)}}},
     kBlend},
    {"BlendFactorsOutOfRangeAreTheDefaults",
     with<Rend::BlendState>(changedBlend, [](auto& s) { s.setSource(-3); s.setDestination(12); s.setEquation(99); }),
     {{"blendEquation", {f(GL_FUNC_ADD)}}, {"blendSrcRGB", {f(GL_SRC_ALPHA)}}, {"blendDstRGB", {f(GL_ONE)}}},
     kBlend},
    {"Cull", with(changedCull), {{"cull", {1}}, {"cullFace", {f(GL_FRONT)}}, {"frontFace", {f(GL_CW)}}, {"twoSide", {1}}},
     kCull},
    {"CullDisabledStillSetsFacesAndLighting",
     with<Rend::CullState>(changedCull, [](auto& s) { s.setEnabled(false); s.setCullFace(2); }),
     {{"cull", {0}}, {"cullFace", {f(GL_FRONT_AND_BACK)}}, {"frontFace", {f(GL_CW)}}, {"twoSide", {1}}},
     kCull},
    {"Dither", with(changedDither), {{"dither", {1}}}, {"dither"}},
    {"Fog",
     with(changedFog),
     {{"fog", {1}},
      {"fogMode", {f(GL_EXP2)}},
      {"fogDensity", {0.5f}},
      {"fogStart", {2}},
      {"fogEnd", {20}},
      {"fogColor", {0.25f, 0.5f, 0.75f, 1}},
      {"fogHint", {f(GL_FASTEST)}}},
     {"fog"}},
    {"FogNegativeDensityAndModeOutOfRange",
     with<Rend::FogState>(changedFog, [](auto& s) { s.setDensity(-1); s.setMode(3); s.setHint(-1); }),
     {{"fog", {1}}, {"fogMode", {f(GL_LINEAR)}}, {"fogDensity", {0}}, {"fogHint", {f(GL_NICEST)}}},
     {"fog"}},
    {"LogicOp", with(changedLogicOp), {{"logicOp", {1}}, {"logicOpMode", {f(GL_XOR)}}}, {"logicOp"}},
    {"MaterialColours",
     with(changedMaterial),
     {{"colorMaterial", {0}},
      {"frontAmbient", {0.1f, 0.2f, 0.3f, 1}},
      {"frontDiffuse", {0.4f, 0.5f, 0.6f, 1}},
      {"frontSpecular", {0.7f, 0.8f, 0.9f, 1}},
      {"frontEmission", {0.5f, 0.25f, 0.125f, 1}},
      {"frontShininess", {32}},
      {"backDiffuse", {0.8f, 0.8f, 0.8f, 1}}}, // face 0 is the front only
     kMaterial},
    {"MaterialShininessBeyondGLRange", with<Rend::MaterialState>(changedMaterial, [](auto& s) { s.setShininess(1000); }),
     {{"frontShininess", {128}}},
     kMaterial},
    {"ColourMaterial",
     with<Rend::MaterialState>(changedMaterial, [](auto& s) { s.setColorMaterial(2); s.setFace(1); s.setDiffuse({1, 0, 0, 1}); }),
     {{"colorMaterial", {1}},
      {"colorMaterialFace", {f(GL_BACK)}},
      {"colorMaterialParameter", {f(GL_DIFFUSE)}},
      {"currentColor", {1, 0, 0, 1}},
      {"backDiffuse", {1, 0, 0, 1}}},
     kMaterial},
    {"MaterialDisabledTracksAmbientAndDiffuse",
     with<Rend::MaterialState>(changedMaterial, [](auto& s) { s.setEnabled(false); s.setDiffuse({0, 1, 0, 1}); }),
     {{"colorMaterial", {1}},
      {"colorMaterialFace", {f(GL_FRONT_AND_BACK)}},
      {"colorMaterialParameter", {f(GL_AMBIENT_AND_DIFFUSE)}},
      {"currentColor", {0, 1, 0, 1}}},
     kMaterial},
    {"Polygon", with(changedPolygon), {{"polygonMode", {f(GL_LINE), f(GL_LINE)}}, {"shadeModel", {f(GL_FLAT)}}},
     {"polygonMode", "shadeModel"}},
    {"Stencil",
     with(changedStencil),
     {{"stencilTest", {1}},
      {"stencilFunc", {f(GL_EQUAL)}},
      {"stencilRef", {3}},
      {"stencilValueMask", {0x7f}},
      {"stencilFail", {f(GL_ZERO)}},
      {"stencilPassDepthFail", {f(GL_INCR_WRAP)}},
      {"stencilPassDepthPass", {f(GL_REPLACE)}}},
     {"stencilTest"}},
    {"StencilOperationsOutOfRangeKeep",
     with<Rend::StencilState>(changedStencil, [](auto& s) { s.setFailOperation(8); s.setPassOperation(-1); s.setFunction(8); }),
     {{"stencilFail", {f(GL_KEEP)}}, {"stencilPassDepthPass", {f(GL_KEEP)}}, {"stencilFunc", {f(GL_LESS)}}},
     {"stencilTest"}},
    {"ZBufferDisabledStillSetsFunctionAndWrites", with(changedZBuffer),
     {{"depthTest", {0}}, {"depthFunc", {f(GL_LEQUAL)}}, {"depthWrite", {0}}},
     kDepth},
    {"ZBuffer", with<Rend::ZBufferState>(changedZBuffer, [](auto& s) { s.setEnabled(true); s.setFunction(7); }),
     {{"depthTest", {1}}, {"depthFunc", {f(GL_ALWAYS)}}, {"depthWrite", {0}}},
     kDepth},
};

class ApplyState : public StatesGL, public testing::WithParamInterface<ApplyCase> {};

// Runs one state through begin and end, checking GL after each half.
TEST_P(ApplyState, SetsItsValuesAndTheKindsDefaultPutsThemBack)
{
    const ApplyCase& c = GetParam();
    // Taken before the state begins, when SetUp has just applied the defaults, so these are the
    // values the kind's default is expected to restore.
    const GLSnapshot before = snapshot(c.reset);
    const Ref<Rend::State> state = c.make();
    renderer().beginState(*state);
    // GL ignores a call with a bad argument and only records an error. Checking here tells a
    // rejected value from one that was never sent.
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(differences(c.expected, snapshotAll()), "");
    renderer().endState(*state);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    // Only the names in the row's reset list are compared, though the second snapshot holds
    // everything.
    EXPECT_EQ(differences(before, snapshotAll()), "");
}

// Culling is the exception: masked, it goes back to its defaults rather than staying.
TEST_P(ApplyState, ChangesNothingWhileItsKindIsMasked)
{
    const Ref<Rend::State> state = GetParam().make();
    renderer().setStateWritable(state->getType(), false);
    // For the other kinds the whole snapshot is compared. That works because SetUp has left every
    // kind at its default, so the applyDefaultStates call below has nothing to alter in the kinds
    // that are not masked.
    const GLSnapshot before = state->getType() == Rend::State::Cull ? kCullingDefaults : snapshotAll();
    renderer().beginState(*state);
    renderer().endState(*state);
    renderer().applyDefaultStates();
    EXPECT_EQ(differences(before, snapshotAll()), "");

    renderer().setStateWritable(state->getType(), true); // and takes effect again
    // No endState follows: TearDown applies the defaults, and the mask is open again by then.
    renderer().beginState(*state);
    EXPECT_EQ(differences(GetParam().expected, snapshotAll()), "");
}

// Each row runs once through both TEST_P bodies. The row names end up in the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ApplyState, testing::ValuesIn(kApplyCases), caseName<ApplyCase>);

TEST_F(StatesGL, BlendEquationZeroLeavesTheEquationAsItWas)
{
    // GL_MAX is neither the default GL_FUNC_ADD nor the fixture's GL_MIN, so a call that sent
    // either of them would show.
    glBlendEquation(GL_MAX);
    Ref<Rend::BlendState> blend = changedBlend();
    blend->setEquation(0);
    renderer().applyBlendState(blend.get());
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(probe("blendEquation"), GLValues{f(GL_MAX)});
}

TEST_F(StatesGL, NullStatesChangeNothingButANullCullStateResetsCulling)
{
    // Culling is moved off its defaults first; otherwise the reset at the end could not be told
    // from doing nothing.
    renderer().applyCullState(changedCull().get());
    // Fog is off by default, so switching it on makes a null fog state that reset fog visible in
    // the comparison.
    glEnable(GL_FOG);
    const GLSnapshot before = snapshotAll();
    renderer().applyAlphaState(nullptr);
    renderer().applyFogState(nullptr);
    renderer().applyZBufferState(nullptr);
    EXPECT_EQ(differences(before, snapshotAll()), "");
    renderer().applyCullState(nullptr);
    EXPECT_EQ(differences(kCullingDefaults, snapshotAll()), "");
    glDisable(GL_FOG);
}

TEST_F(StatesGL, AMaskedCullStateResetsCullingToItsDefaults)
{
    // Applied once while writable, so that the masked call below starts from changed values and
    // has something to reset.
    renderer().applyCullState(changedCull().get());
    renderer().setCullStateWritable(false);
    renderer().applyCullState(changedCull().get());
    EXPECT_EQ(differences(kCullingDefaults, snapshotAll()), "");
}

TEST_F(StatesGL, DefaultStatesSkipMaskedKindsOnly)
{
    // Fog and the depth test are both set to the opposite of their defaults, so each probe shows
    // whether its kind was reached.
    glEnable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    renderer().setZBufferStateWritable(false);
    renderer().applyDefaultStates();
    EXPECT_EQ(probe("fog"), GLValues{0});
    EXPECT_EQ(probe("depthTest"), GLValues{0}); // masked: the default would enable it
    // Opening the mask changes nothing in GL by itself; the depth test comes back only with the
    // next applyDefaultStates.
    renderer().resetStateMask();
    renderer().applyDefaultStates();
    EXPECT_EQ(probe("depthTest"), GLValues{1});
}

// --- shaders and batches ---

Ref<Rend::Shader> shaderOf(std::initializer_list<Ref<Rend::State>> states)
{
    Ref<Rend::Shader> shader(new Rend::Shader("test"));
    for (const Ref<Rend::State>& state : states)
        shader->addState(state);
    return shader;
}

TEST_F(StatesGL, ShaderEndPutsTheDefaultsBackNotWhatWasThereBefore)
{
    // Fog is already on before the shader begins. If end restored the earlier value the probe
    // would read 1, but it reads 0, the default.
    glEnable(GL_FOG);
    const Ref<Rend::Shader> shader = shaderOf({Ref<Rend::State>(changedFog()), Ref<Rend::State>(changedLogicOp())});
    shader->begin(renderer());
    EXPECT_EQ(probe("fogMode"), GLValues{f(GL_EXP2)});
    EXPECT_EQ(probe("logicOp"), GLValues{1});
    shader->end(renderer());
    EXPECT_EQ(probe("fog"), GLValues{0});
    EXPECT_EQ(probe("logicOp"), GLValues{0});
}

TEST_F(StatesGL, ShaderLeavesKindsItDoesNotHoldAlone)
{
    // The shader holds no fog state, so neither begin nor end may touch this, even though the
    // default would switch it off.
    glEnable(GL_FOG);
    const Ref<Rend::Shader> shader = shaderOf({Ref<Rend::State>(changedLogicOp())});
    shader->begin(renderer());
    shader->end(renderer());
    EXPECT_EQ(probe("fog"), GLValues{1});
    glDisable(GL_FOG);
}

// A quad over the whole viewport as two triangles, drawn from client arrays.
class BatchDraw : public StatesGL {
protected:
    void SetUp() override
    {
        StatesGL::SetUp();
        glEnableClientState(GL_VERTEX_ARRAY);
        // GL keeps this address and reads the corners only when something is drawn, so the array
        // must outlive the call. That is why kCorners is static.
        glVertexPointer(3, GL_FLOAT, 0, kCorners);
        // Black matches none of the colours the batches use, so a pixel that was not drawn cannot
        // pass for one that was.
        renderer().setClearColor(0, 0, 0, 1);
        renderer().clear(3);
    }
    void TearDown() override
    {
        // The array was enabled by this fixture and the context is shared, so it is switched off
        // here before the base class puts the render states back.
        glDisableClientState(GL_VERTEX_ARRAY);
        StatesGL::TearDown();
    }

    // The vertices carry no colour of their own, so the material's diffuse colour has to reach the
    // pixels. Depth testing is off, so the quad at z = 0 is drawn whatever the depth buffer holds.
    static Ref<Rend::Shader> flatColour(float r, float g, float b)
    {
        Ref<Rend::MaterialState> material(new Rend::MaterialState);
        material->setDiffuse({r, g, b, 1});
        Ref<Rend::ZBufferState> depth(new Rend::ZBufferState);
        depth->setEnabled(false);
        return shaderOf({Ref<Rend::State>(material), Ref<Rend::State>(depth)});
    }

    // Counter-clockwise from the bottom left: corner 0 is (-1, -1), 1 is (1, -1), 2 is (1, 1) and
    // 3 is (-1, 1). Both tests split the quad along the diagonal from corner 0 to corner 2.
    static constexpr float kCorners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
};

TEST_F(BatchDraw, BatchesDrawThroughTheirShadersAndCountTriangles)
{
    std::vector<Rend::IndexBatch> batches;
    batches.emplace_back(3);
    batches.emplace_back(3);
    // Corners 0, 1, 2 make the lower right half and 0, 2, 3 the upper left, so each batch covers
    // one of the two pixels read below and no other batch can hide a missing one.
    for (uint32_t i : {0u, 1u, 2u})
        batches[0].add(i);
    for (uint32_t i : {0u, 2u, 3u})
        batches[1].add(i);
    batches[0].setShader(flatColour(1, 0, 0));
    batches[1].setShader(flatColour(0, 1, 0));
    // The count runs on across draws, so only the difference is checked: three indices in each of
    // two batches give two triangles.
    const int before = renderer().getStatistics().primitives;

    renderer().drawBatches(batches);

    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(readPixel(600, 20), (Pixel{255, 0, 0, 255}));  // below the diagonal: first batch
    EXPECT_EQ(readPixel(20, 460), (Pixel{0, 255, 0, 255}));  // above it: second batch
    EXPECT_EQ(renderer().getStatistics().primitives - before, 2);
    // After the last batch its shader has ended. The current colour is back at the default diffuse
    // 0.8 instead of green, and depth testing is on although both shaders switched it off.
    EXPECT_EQ(differences({{"currentColor", {0.8f, 0.8f, 0.8f, 1}}, {"depthTest", {1}}}, snapshotAll()), "");
}

TEST_F(BatchDraw, IndicesInTheBoundElementBufferAreDrawnFromTheOffset)
{
    if (!GLEW_ARB_vertex_buffer_object)
        GTEST_SKIP() << "no vertex buffer objects";
    // Index 99 lies far outside the four corners, so a draw that ignored the offset would not give
    // the expected picture.
    const uint32_t indices[] = {99, 99, 0, 1, 2, 0, 2, 3}; // two unused slots in front
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    // While a buffer is bound to this target, GL reads the index pointer of a draw call as a byte
    // offset into it.
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(indices), indices, GL_STATIC_DRAW_ARB);

    std::vector<Rend::IndexBatch> batches(1);
    batches[0].reserve(6);
    batches[0].setCount(6); // the batch's own array is never read
    batches[0].setFlags(Rend::IndexBatch::kInElementBuffer);
    // The offset is in bytes: two skipped indices of four bytes each make 8, and the six after
    // them are 0, 1, 2, 0, 2, 3.
    batches[0].setBufferOffset(2 * sizeof(uint32_t));
    batches[0].setShader(flatColour(0, 0, 1));
    renderer().drawBatches(batches);

    // Left bound, it would make later draws treat their own index arrays as offsets into this
    // buffer.
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glDeleteBuffersARB(1, &buffer);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    // One pixel from each side of the diagonal, so both triangles of the single batch must have
    // been drawn.
    EXPECT_EQ(readPixel(600, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(20, 460), (Pixel{0, 0, 255, 255}));
}

// --- texture environment ---

class TextureEnvGL : public StatesGL {
protected:
    void SetUp() override
    {
        StatesGL::SetUp();
        glGenTextures(1, &texture);
        // Wrap modes belong to the bound texture, so it stays bound for the whole test: the
        // renderer writes to it and wrap() reads from it.
        glBindTexture(GL_TEXTURE_2D, texture);
        const uint8_t pixels[16] = {};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // A wrap no flag selects, so an axis left alone shows.
        for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_2D, axis, GL_MIRRORED_REPEAT);
        // Setting the R axis can raise an error where 3D textures are not supported; it is taken
        // here so that it does not fail a test.
        glError();
    }
    void TearDown() override
    {
        // What this switches off depends on the generation mode in env, so a test that enables
        // coordinates through env must leave that mode set.
        renderer().disableTexGen(GL_TEXTURE_2D, env);
        // GL_MODULATE is GL's own initial mode for the texture environment.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
        StatesGL::TearDown();
    }

    static GLint wrap(GLenum axis)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, axis, &value);
        return value;
    }
    static GLint texEnv(GLenum name)
    {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    }
    // In the order S, T, R, Q, the same as GenerationCase::on, so the two vectors compare
    // directly.
    static std::vector<bool> generating()
    {
        return {glIsEnabled(GL_TEXTURE_GEN_S) != 0, glIsEnabled(GL_TEXTURE_GEN_T) != 0,
                glIsEnabled(GL_TEXTURE_GEN_R) != 0, glIsEnabled(GL_TEXTURE_GEN_Q) != 0};
    }

    GLuint texture = 0;
    Ref<Rend::TextureEnv> env{new Rend::TextureEnv};
};

// The expected modes are functions because some depend on extension flags. GLEW fills those in
// once a context exists, while this table is built before main runs.
struct WrapCase {
    const char* name;
    // The rows show one bit per axis and mode: 0x1 clamps S, 0x8 repeats S and 0x10 repeats T, so
    // 0x18 is repeat on both.
    uint16_t flags;
    std::function<GLint()> s, t, r; // expected; GL_MIRRORED_REPEAT: left alone
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

std::function<GLint()> is(GLint value)
{
    return [value] { return value; };
}

const auto kUntouched = is(GL_MIRRORED_REPEAT);
// The extension flag is read when the test calls this, not when the constant is made. Without the
// extension the expected mode falls back to plain GL_CLAMP, as in the next three.
const auto kBorderOrClamp = [] { return GLEW_ARB_texture_border_clamp ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP; };
// Either extension is enough, since both define the same clamp-to-edge value.
const auto kEdgeOrClamp = [] {
    return GLEW_EXT_texture_edge_clamp || GLEW_SGIS_texture_edge_clamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
};
const auto kMirrorOnceOrClamp = [] { return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_ATI : GL_CLAMP; };
const auto kMirrorOnceToEdgeOrClamp = [] {
    return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_TO_EDGE_ATI : GL_CLAMP;
};
// Without 3D textures the R axis must not be sent at all, so the expected value is the one SetUp
// left.
const auto kRIfThreeD = [](GLint value) {
    return [value] { return GLEW_EXT_texture3D ? value : GL_MIRRORED_REPEAT; };
};

// Where two bits name the same axis, one of them wins: 0x9 is clamp 0x1 with repeat 0x8 and gives
// GL_CLAMP, and 0x480 is border 0x80 with edge 0x400 and gives the border mode. Axes without a bit
// keep the GL_MIRRORED_REPEAT from SetUp.
const WrapCase kWraps[] = {
    {"RepeatOnSAndT", 0x18, is(GL_REPEAT), is(GL_REPEAT), kUntouched},
    {"ClampBeforeRepeatOnS", 0x9, is(GL_CLAMP), kUntouched, kUntouched},
    {"BorderBeforeEdgeOnT", 0x480, kUntouched, kBorderOrClamp, kUntouched},
    {"EdgeOnS", 0x200, kEdgeOrClamp, kUntouched, kUntouched},
    {"MirrorOnceOnT", 0x2000, kUntouched, kMirrorOnceOrClamp, kUntouched},
    {"MirrorOnceToEdgeExistsForSOnly", 0x8000, kMirrorOnceToEdgeOrClamp, kUntouched, kUntouched},
    {"RAxisOnlyWithThreeDTextures", 0x24, kUntouched, kUntouched, kRIfThreeD(GL_CLAMP)},
    {"NoBitsLeaveEveryAxis", 0, kUntouched, kUntouched, kUntouched},
};

class Wrap : public TextureEnvGL, public testing::WithParamInterface<WrapCase> {};

// All three axes are read every time, so a bit that reached the wrong axis fails as well as one
// that had no effect.
TEST_P(Wrap, FlagsSelectEachAxisMode)
{
    env->setWrap(GetParam().flags);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(wrap(GL_TEXTURE_WRAP_S), GetParam().s());
    EXPECT_EQ(wrap(GL_TEXTURE_WRAP_T), GetParam().t());
    EXPECT_EQ(wrap(GL_TEXTURE_WRAP_R), GetParam().r());
}

INSTANTIATE_TEST_SUITE_P(TextureEnv, Wrap, testing::ValuesIn(kWraps), caseName<WrapCase>);

TEST_F(TextureEnvGL, UnknownTargetSetsTheEnvironmentButNoWrap)
{
    env->setWrap(0x1);
    env->setMode(0);
    // Zero is no texture target, and a wrap call with it would raise an error. The environment
    // mode does not depend on the target and is still sent: index 0 is GL_REPLACE.
    renderer().applyTextureEnv(0, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(wrap(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_REPLACE);
    // A rectangle texture refuses repeat: no wrap may reach it.
    env->setWrap(0x18);
    renderer().applyTextureEnv(GL_TEXTURE_RECTANGLE_ARB, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

// Expected result of one generation mode. Mode 1 is not in the table, because it keeps what was
// there and needs the two-step test further down.
struct GenerationCase {
    const char* name;
    int32_t mode;
    GLint genMode; // of S after apply; 0: not checked
    std::vector<bool> on;
};

void PrintTo(const GenerationCase& c, std::ostream* os) { *os << c.name; }

// The coordinates differ because GL allows sphere mapping for S and T only, and reflection and
// normal maps for all but Q. Linear generation works on all four.
const GenerationCase kGenerations[] = {
    {"Off", 0, 0, {false, false, false, false}},
    {"SphereMapOnSAndT", 2, GL_SPHERE_MAP, {true, true, false, false}},
    {"ObjectLinearOnAllFour", 3, GL_OBJECT_LINEAR, {true, true, true, true}},
    {"EyeLinearOnAllFour", 4, GL_EYE_LINEAR, {true, true, true, true}},
    {"ReflectionMapOnSTR", 5, GL_REFLECTION_MAP_ARB, {true, true, true, false}},
    {"NormalMapOnSTR", 6, GL_NORMAL_MAP_ARB, {true, true, true, false}},
    {"UnknownModeChangesNothing", 7, 0, {false, false, false, false}},
};

class Generation : public TextureEnvGL, public testing::WithParamInterface<GenerationCase> {};

TEST_P(Generation, ApplySwitchesOnWhatDisableSwitchesOff)
{
    env->setGeneration(GetParam().mode);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(generating(), GetParam().on);
    if (GetParam().genMode != 0) {
        GLint mode = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GetParam().genMode);
    }
    // The same env is passed, because its mode decides which coordinates are switched off. For
    // modes 0 and 7 nothing was on, and nothing may be turned on here.
    renderer().disableTexGen(GL_TEXTURE_2D, env);
    EXPECT_EQ(generating(), (std::vector<bool>{false, false, false, false}));
}

INSTANTIATE_TEST_SUITE_P(TextureEnv, Generation, testing::ValuesIn(kGenerations), caseName<GenerationCase>);

TEST_F(TextureEnvGL, UnchangedGenerationKeepsWhatAnEarlierEnvironmentEnabled)
{
    env->setGeneration(2);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    Ref<Rend::TextureEnv> keep(new Rend::TextureEnv);
    // Mode 1 means leave generation as it is, so applying this after sphere mapping keeps S and T
    // on. TearDown still switches them off, since env itself holds mode 2.
    keep->setGeneration(1);
    renderer().applyTextureEnv(GL_TEXTURE_2D, keep);
    renderer().disableTexGen(GL_TEXTURE_2D, keep); // switches nothing off either
    EXPECT_EQ(generating(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(TextureEnvGL, LinearGenerationTakesTheFourPlanes)
{
    env->setGeneration(3);
    Math::Plane q;
    q.set(0.5f, 0.25f, 2, 3);
    // Planes are numbered in the order S, T, R, Q, so 3 is Q. Only this one is changed; the T
    // plane read below shows that the untouched ones are sent too.
    env->setPlane(3, q);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    GLfloat plane[4] = {};
    // Mode 3 uses object planes, which GL returns as they were given. Eye planes would come back
    // multiplied by the inverse modelview matrix.
    glGetTexGenfv(GL_Q, GL_OBJECT_PLANE, plane);
    EXPECT_EQ((std::vector<float>(plane, plane + 4)), (std::vector<float>{0.5f, 0.25f, 2, 3}));
    glGetTexGenfv(GL_T, GL_OBJECT_PLANE, plane);
    EXPECT_EQ((std::vector<float>(plane, plane + 4)), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(TextureEnvGL, BlendModeSetsTheEnvironmentColour)
{
    env->setMode(3);
    // These components are exact in binary, so they can be compared for equality after the round
    // trip through GL.
    env->setEnvColor({0.5f, 0.25f, 0, 1});
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    GLfloat color[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_BLEND);
    EXPECT_EQ((std::vector<float>(color, color + 4)), (std::vector<float>{0.5f, 0.25f, 0, 1}));
}

// Each setter takes table indices, not GL enums, and the checks below pin the mapping: combine 5
// is interpolate for RGB, and 2 is add for alpha.
TEST_F(TextureEnvGL, CombineModeSetsFunctionsSourcesOperandsAndScale)
{
    if (!GLEW_ARB_texture_env_combine)
        GTEST_SKIP() << "no texture combiner";
    env->setMode(5);
    env->setCombineRGB(5);
    env->setCombineAlpha(2);
    // For sources and operands the first number is the slot and the second the index of the value,
    // so source 9 in slot 1 must appear as GL_SOURCE1_RGB_ARB set to the primary colour.
    env->setSourceRGB(0, 0);
    env->setSourceRGB(1, 9);
    env->setSourceAlpha(2, 3);
    env->setOperandRGB(1, 1);
    env->setOperandAlpha(0, 3);
    // An index as well: 2 stands for a scale of 4, the value read back at the end.
    env->setRGBScale(2);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
    EXPECT_EQ(texEnv(GL_COMBINE_RGB_ARB), GL_INTERPOLATE_ARB);
    EXPECT_EQ(texEnv(GL_COMBINE_ALPHA_ARB), GL_ADD);
    EXPECT_EQ(texEnv(GL_SOURCE0_RGB_ARB), GL_TEXTURE);
    EXPECT_EQ(texEnv(GL_SOURCE1_RGB_ARB), GL_PRIMARY_COLOR_ARB);
    EXPECT_EQ(texEnv(GL_SOURCE2_ALPHA_ARB), GL_TEXTURE2_ARB);
    EXPECT_EQ(texEnv(GL_OPERAND1_RGB_ARB), GL_ONE_MINUS_SRC_COLOR);
    EXPECT_EQ(texEnv(GL_OPERAND0_ALPHA_ARB), GL_ONE_MINUS_SRC_ALPHA);
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &scale);
    EXPECT_EQ(scale, 4.0f);
}

// Every bad index must be replaced by a value GL accepts: 8 for the RGB function and 6 for alpha
// both become modulate, and source -1 becomes the previous stage's result.
TEST_F(TextureEnvGL, IndicesOutOfRangeSendOnlyTableValues)
{
    env->setMode(5);
    env->setCombineRGB(8);
    env->setCombineAlpha(6); // DOT3: RGB only
    env->setSourceRGB(0, -1);
    env->setOperandRGB(2, 4);
    env->setOperandAlpha(0, 0); // a colour operand, which alpha refuses
    env->setOperandAlpha(1, 4);
    // GL takes only 1, 2 and 4 as scales, so a value made up from this index would show as an
    // error below.
    env->setRGBScale(3);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    // The error checks run with or without the combiner; only these readings need the extension.
    if (GLEW_ARB_texture_env_combine) {
        EXPECT_EQ(texEnv(GL_COMBINE_RGB_ARB), GL_MODULATE);
        EXPECT_EQ(texEnv(GL_COMBINE_ALPHA_ARB), GL_MODULATE);
        EXPECT_EQ(texEnv(GL_SOURCE0_RGB_ARB), GL_PREVIOUS_ARB);
        EXPECT_EQ(texEnv(GL_OPERAND2_RGB_ARB), GL_SRC_COLOR);
        EXPECT_EQ(texEnv(GL_OPERAND0_ALPHA_ARB), GL_SRC_ALPHA);
        EXPECT_EQ(texEnv(GL_OPERAND1_ALPHA_ARB), GL_SRC_ALPHA);
    }
    // Just past the combine mode 5. The fallback is GL_MODULATE, not the mode set before it.
    env->setMode(6);
    renderer().applyTextureEnv(GL_TEXTURE_2D, env);
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_MODULATE);
}

} // namespace
