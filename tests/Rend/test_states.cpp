// Render states, texture environments, shaders, the shader library and index batches as
// data and streams; no GL context.
#include "Core/stream/Stream.h"
#include "Rend/IndexBatch.h"
#include "Rend/NoWindowRenderer.h"
#include "Rend/Renderer.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/StateFixtures.h"
#include "Rend/states/StateTables.h"
#include "Rend/states/TextureEnv.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

using namespace RendTest;
using Core::Ref;

// The class registry and the shader library are process-wide singletons. Each test registers the
// classes afresh and destroys both afterwards, so shaders added by one test are not found by the
// next.
class StreamTest : public testing::Test {
protected:
    void SetUp() override { registerAllClasses(); }
    void TearDown() override
    {
        Rend::ShaderLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }
};

// --- the kinds: defaults and streams ---

struct KindCase {
    const char* name;      // registered class name
    // Written as a plain number, not as the enumerator, so that a renumbered kind fails here. The
    // table has no row for 9.
    int32_t type;
    bool enabledByDefault;
    // Counts the enabled flag, one byte, and then the kind's own fields: AlphaState has 1 + 8, and
    // DitherState the flag alone. A field added to a kind changes its number here.
    size_t streamBytes;    // fields after the class name
    // A factory, so the state is made when a test runs, not while the table is initialised, and no
    // two tests share an object.
    std::function<Ref<Rend::State>()> changed;
};

// Without this gtest would print a failing parameter as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

const KindCase kKinds[] = {
    {"AlphaState", 0, false, 9, [] { return Ref<Rend::State>(changedAlpha()); }},
    {"BlendState", 1, false, 39, [] { return Ref<Rend::State>(changedBlend()); }},
    {"CullState", 2, true, 10, [] { return Ref<Rend::State>(changedCull()); }},
    {"DitherState", 3, false, 1, [] { return Ref<Rend::State>(changedDither()); }},
    {"FogState", 4, false, 37, [] { return Ref<Rend::State>(changedFog()); }},
    {"LogicOpState", 5, false, 5, [] { return Ref<Rend::State>(changedLogicOp()); }},
    {"MaterialState", 6, true, 77, [] { return Ref<Rend::State>(changedMaterial()); }},
    {"PolygonState", 7, false, 13, [] { return Ref<Rend::State>(changedPolygon()); }},
    {"StencilState", 8, false, 29, [] { return Ref<Rend::State>(changedStencil()); }},
    {"ZBufferState", 10, true, 6, [] { return Ref<Rend::State>(changedZBuffer()); }},
};

class StateKind : public StreamTest, public testing::WithParamInterface<KindCase> {};

TEST_P(StateKind, NewStateHasItsKindEnabledFlagAndStreamSize)
{
    const KindCase& c = GetParam();
    const Ref<Rend::State> state = Core::refCast<Rend::State>(Core::ClassRegistry::instance().create(c.name));
    // Stops before the empty reference is used if the name is not registered or names something
    // other than a state.
    ASSERT_TRUE(state);
    EXPECT_EQ(state->getType(), c.type);
    EXPECT_EQ(state->isEnabled(), c.enabledByDefault);
    const std::string bytes = fields(*state);
    EXPECT_EQ(bytes.size(), c.streamBytes);
    EXPECT_EQ(bytes[0], c.enabledByDefault ? 1 : 0); // the base part comes first
}

TEST_P(StateKind, ChangedFieldsSurviveWriteAndRead)
{
    const KindCase& c = GetParam();
    const Ref<Rend::State> original = c.changed();
    // The framed form is the class name, a zero byte and then the fields; fields alone leaves the
    // name out. The name is what lets readObject choose the class to create.
    const std::string bytes = framed(original);
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), c.name);

    std::istringstream in(bytes);
    const Ref<Rend::State> copy = Core::readObject<Rend::State>(in);
    EXPECT_EQ(copy->getType(), c.type);
    // Writing the copy again and comparing bytes covers fields that have no getter. A field the
    // reader skipped keeps its default and differs here, provided the fixture changed it.
    EXPECT_EQ(framed(copy), bytes); // every field, the never-applied ones included

    // Guards the test itself: if the fixture equalled a new state, a reader that ignored its input
    // would pass above. DitherState is excepted, having no field beyond the flag.
    const Ref<Rend::State> fresh = Core::refCast<Rend::State>(Core::ClassRegistry::instance().create(c.name));
    if (c.type != Rend::State::Dither) {
        EXPECT_NE(fields(*fresh), fields(*copy)) << "the fixture changes no field";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StateKind, testing::ValuesIn(kKinds),
                         caseName<KindCase>);

TEST(StateDefaults, FieldsOfTheEnabledKinds)
{
    const Rend::ZBufferState z;
    EXPECT_TRUE(z.isDepthWrite());
    // Fields hold table indices, so the defaults are checked as the GL values they turn into. That
    // catches a reordered table as well as a changed default.
    EXPECT_EQ(glEnum(Rend::StateTables::depthCompare, z.getFunction()), GLenum(GL_LESS));
    const Rend::CullState cull;
    EXPECT_EQ(glEnum(Rend::StateTables::cullFace, cull.getCullFace()), GLenum(GL_BACK));
    EXPECT_EQ(glEnum(Rend::StateTables::frontFace, cull.getFrontFace()), GLenum(GL_CCW));
    const Rend::MaterialState material;
    EXPECT_FLOAT_EQ(material.getDiffuse().x, 0.8f);
    EXPECT_FLOAT_EQ(material.getDiffuse().w, 1.0f);
    EXPECT_EQ(glEnum(Rend::StateTables::colorMaterial, material.getColorMaterial()), GLenum(GL_AMBIENT_AND_DIFFUSE));
    const Rend::BlendState blend;
    EXPECT_EQ(glEnum(Rend::StateTables::sourceFactor, blend.getSource()), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(glEnum(Rend::StateTables::destinationFactor, blend.getDestination()), GLenum(GL_ONE));
}

// --- enumerant tables ---

struct LookupCase {
    const char* name;
    const Rend::EnumTable* table;
    // The same index means different things in different tables: 2 is GL_EQUAL for alpha but
    // GL_LEQUAL for depth, and 8 is GL_SRC_ALPHA_SATURATE as a source but GL_CONSTANT_COLOR as a
    // destination. A field must be looked up in its own table.
    int32_t index;
    // Zero is a valid answer for the blend equation: index 0 selects no enumerant and leaves the
    // equation in force.
    GLenum expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

const LookupCase kLookups[] = {
    {"AlphaTwoIsEqual", &Rend::StateTables::alphaCompare, 2, GL_EQUAL},
    {"DepthTwoIsLessOrEqual", &Rend::StateTables::depthCompare, 2, GL_LEQUAL},
    {"DepthFiveIsEqual", &Rend::StateTables::depthCompare, 5, GL_EQUAL},
    {"SourceEightIsAlphaSaturate", &Rend::StateTables::sourceFactor, 8, GL_SRC_ALPHA_SATURATE},
    {"DestinationEightIsConstantColour", &Rend::StateTables::destinationFactor, 8, GL_CONSTANT_COLOR},
    {"EquationZeroKeepsTheEquation", &Rend::StateTables::blendEquation, 0, 0},
    {"LogicOpFifteen", &Rend::StateTables::logicOp, 15, GL_OR_INVERTED},
    {"CombineSourceEightIsUnitSeven", &Rend::StateTables::combineSource, 8, GL_TEXTURE7_ARB},
    {"EnvModeFiveIsCombine", &Rend::StateTables::envMode, 5, GL_COMBINE_ARB},
    // Out of range: the entry the state classes default to, never a value outside the table.
    {"AlphaPastTheEndIsAlways", &Rend::StateTables::alphaCompare, 8, GL_ALWAYS},
    {"DepthNegativeIsLess", &Rend::StateTables::depthCompare, -1, GL_LESS},
    {"SourceHugeIsSrcAlpha", &Rend::StateTables::sourceFactor, 0x7fffffff, GL_SRC_ALPHA},
    {"DestinationPastTheEndIsOne", &Rend::StateTables::destinationFactor, 12, GL_ONE},
    {"EquationPastTheEndIsAdd", &Rend::StateTables::blendEquation, 6, GL_FUNC_ADD},
    {"StencilOpPastTheEndIsKeep", &Rend::StateTables::stencilOp, 8, GL_KEEP},
    {"LogicOpNegativeIsSet", &Rend::StateTables::logicOp, -5, GL_SET},
    {"ColourMaterialPastTheEndIsAmbientAndDiffuse", &Rend::StateTables::colorMaterial, 5, GL_AMBIENT_AND_DIFFUSE},
    {"CombineSourcePastTheEndIsPrevious", &Rend::StateTables::combineSource, 12, GL_PREVIOUS_ARB},
};

class Lookup : public testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, IndexSelectsTheTableEntry)
{
    // The index is signed and may come from a stream, so both ends matter: -1 in the depth table
    // gives GL_LESS, and 8 in the alpha table, one past its end, gives GL_ALWAYS.
    EXPECT_EQ(glEnum(*GetParam().table, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, Lookup, testing::ValuesIn(kLookups),
                         caseName<LookupCase>);

TEST(RGBScale, OneTwoFourAndOneOutside)
{
    // The index is a power of two, 0 to 2 giving 1, 2 and 4; outside that range the scale falls
    // back to 1. These values are exact in a float, so plain equality will do.
    EXPECT_EQ(Rend::rgbScale(0), 1.0f);
    EXPECT_EQ(Rend::rgbScale(1), 2.0f);
    EXPECT_EQ(Rend::rgbScale(2), 4.0f);
    EXPECT_EQ(Rend::rgbScale(3), 1.0f);
    EXPECT_EQ(Rend::rgbScale(-1), 1.0f);
}

// --- texture environment ---

TEST_F(StreamTest, NewTextureEnvironmentIs170BytesStartingWithModulateRepeatNoGeneration)
{
    Rend::TextureEnv env;
    const std::string bytes = fields(env);
    // Asserted, not expected, so that the prefix below is taken only from a stream of the right
    // length.
    ASSERT_EQ(bytes.size(), 170u);
    // The length is passed because the text holds zero bytes: built from the pointer alone, the
    // string would end after its first byte.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x02\x00\x00\x00\x18\x00\x00\x00\x00\x00", 10));
}

TEST_F(StreamTest, TextureEnvironmentRereadsToTheSameBytes)
{
    Ref<Rend::TextureEnv> env(new Rend::TextureEnv);
    env->setMode(5);
    env->setWrap(0x8481);
    env->setGeneration(4);
    env->setPlane(2, Math::Plane(0, 0, 2, 3)); // normalised by the constructor, stored as is
    Math::Plane raw;
    // Setting the four numbers directly skips the constructor's normalising. If a read rebuilt the
    // plane through that constructor, d would come back as 4 / sqrt(14), about 1.07, not 4.
    raw.set(1, 2, 3, 4);
    env->setPlane(3, raw);
    env->setFirstColor({1, 2, 3, 4});
    env->setEnvColor({0.5f, 0.25f, 0, 255});
    env->setCombineRGB(5);
    env->setCombineAlpha(3);
    // Within each group the three arguments get different values (source RGB 1, 2, 3; source alpha
    // 4, 5, 6; operand RGB 0, 1, 2; operand alpha 3, 2, 1), so values stored in the wrong slot are
    // noticed.
    for (unsigned arg = 0; arg < 3; ++arg) {
        env->setSourceRGB(arg, static_cast<int32_t>(arg + 1));
        env->setSourceAlpha(arg, static_cast<int32_t>(arg + 4));
        env->setOperandRGB(arg, static_cast<int32_t>(arg));
        env->setOperandAlpha(arg, static_cast<int32_t>(3 - arg));
    }
    env->setRGBScale(2);
    // A negative value shows that the sign survives the stream.
    env->setLastValue(-17);

    const std::string bytes = framed(env);
    std::istringstream in(bytes);
    const Ref<Rend::TextureEnv> copy = Core::readObject<Rend::TextureEnv>(in);
    EXPECT_EQ(framed(copy), bytes);
    EXPECT_EQ(copy->getWrap(), 0x8481);
    EXPECT_EQ(copy->getPlane(3).d, 4.0f); // not normalised on the way through
    EXPECT_EQ(copy->getLastValue(), -17);
    EXPECT_EQ(copy->getSourceAlpha(2), 6);
}

// --- shaders ---

Ref<Rend::Shader> shaderOf(const std::string& name, std::initializer_list<Ref<Rend::State>> states)
{
    Ref<Rend::Shader> shader(new Rend::Shader(name));
    // States are added in the order listed, and the tests below depend on it, since order decides
    // both the stream and which state of a kind is found first.
    for (const Ref<Rend::State>& state : states)
        shader->addState(state);
    return shader;
}

TEST_F(StreamTest, ShaderRereadsWithItsNameAndStatesInOrder)
{
    const Ref<Rend::Shader> shader =
        shaderOf("glass", {Ref<Rend::State>(changedBlend()), Ref<Rend::State>(changedFog()),
                           Ref<Rend::State>(changedZBuffer())});
    const std::string bytes = framed(shader);
    std::istringstream in(bytes);
    const Ref<Rend::Shader> copy = Core::readObject<Rend::Shader>(in);
    EXPECT_EQ(copy->getName(), "glass");
    // The size is asserted because indexing a shorter list would be out of bounds.
    ASSERT_EQ(copy->getStates().size(), 3u);
    EXPECT_EQ(copy->getStates()[0]->getType(), Rend::State::Blend);
    EXPECT_EQ(copy->getStates()[1]->getType(), Rend::State::Fog);
    EXPECT_EQ(copy->getStates()[2]->getType(), Rend::State::ZBuffer);
    EXPECT_EQ(framed(copy), bytes);
}

TEST_F(StreamTest, IsStateEnabledAnswersForTheFirstStateOfTheKind)
{
    // A new BlendState is disabled. Standing first, it decides the answer, whatever the second
    // blend state says.
    Ref<Rend::BlendState> off(new Rend::BlendState);
    const Ref<Rend::Shader> shader = shaderOf("s", {Ref<Rend::State>(off), Ref<Rend::State>(changedBlend())});
    EXPECT_FALSE(shader->isStateEnabled(Rend::State::Blend));
    EXPECT_FALSE(shader->isStateEnabled(Rend::State::Fog)); // none of that kind
    EXPECT_TRUE(shaderOf("t", {Ref<Rend::State>(changedFog())})->isStateEnabled(Rend::State::Fog));
}

TEST_F(StreamTest, RemoveAndContainsGoByObjectIdentity)
{
    // Both come from the same fixture and hold the same values, so only identity tells them apart;
    // a comparison by content would take b for a. The list goes from a, b, a to b, a and then to a
    // alone.
    const Ref<Rend::State> a(changedFog());
    const Ref<Rend::State> b(changedFog());
    const Ref<Rend::Shader> shader = shaderOf("s", {a, b, a});
    EXPECT_TRUE(shader->containsState(b));
    shader->removeState(a); // the first entry only
    ASSERT_EQ(shader->getStates().size(), 2u);
    EXPECT_EQ(shader->getStates()[0], b);
    EXPECT_EQ(shader->getStates()[1], a);
    shader->removeState(b);
    EXPECT_FALSE(shader->containsState(b));
    EXPECT_TRUE(shader->containsState(a));
}

// Every draw with a shader applies all its states, so a stream may hold only so many.
TEST_F(StreamTest, ShaderOfMoreStatesThanTheLimitFailsToRead)
{
    // The writing side takes any number of states; the limit is enforced on reading, which is why
    // one past it can be produced here.
    auto shaderBytes = [](uint32_t count) {
        Ref<Rend::Shader> shader(new Rend::Shader("many"));
        for (uint32_t i = 0; i < count; ++i)
            shader->addState(changedFog());
        return framed(shader);
    };
    std::istringstream atLimit(shaderBytes(Rend::Shader::kMaxStates));
    // Exactly the limit must still read, so the check has to be greater than, not greater or
    // equal.
    EXPECT_EQ(Core::readObject<Rend::Shader>(atLimit)->getStates().size(), Rend::Shader::kMaxStates);
    std::istringstream over(shaderBytes(Rend::Shader::kMaxStates + 1));
    try {
        Core::readObject<Rend::Shader>(over);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message is compared whole, so changing kMaxStates means changing this text too. It
        // can give the shader's name because the name comes before the count in the stream.
        EXPECT_STREQ(e.what(), "shader \"many\": 65 states, over the limit of 64");
    }
}

struct BadShader {
    const char* name;
    // Called inside the test, after SetUp has registered the classes, not while the table is
    // initialised.
    std::function<std::string()> bytes; // the fields of a Shader after its class name
    const char* error;                  // part of the message
};

void PrintTo(const BadShader& c, std::ostream* os) { *os << c.name; }

std::string shaderFields(uint32_t count, const std::string& states)
{
    // The count is written as given and need not match the states that follow, which is how a case
    // can promise more than it holds.
    std::ostringstream out;
    Core::writeString(out, "bad");
    Core::writeU32(out, count);
    return out.str() + states;
}

// The hand-written strings pass their length to keep the embedded zero: "FrobState" is 9
// characters, and the zero and one more byte make 11. In NoCount only one of the count's four
// bytes is left. HostileCount promises 4294967295 states and supplies one, so the count has to be
// refused before it is used for a loop or an allocation.
const BadShader kBadShaders[] = {
    {"UnknownStateKind", [] { return shaderFields(1, std::string("FrobState\0\x01", 11)); }, "unable to read"},
    {"ShaderInStatePlace", [] { return shaderFields(1, framed(Ref<Rend::Shader>(new Rend::Shader("x")))); },
     "unable to read"},
    {"TextureEnvInStatePlace", [] { return shaderFields(1, framed(Ref<Rend::TextureEnv>(new Rend::TextureEnv))); },
     "unable to read"},
    {"HostileCount", [] { return shaderFields(0xffffffffu, framed(Ref<Rend::State>(changedFog()))); }, "shader states"},
    {"NoCount", [] { return std::string("bad\0\x01", 5); }, "state count"},
};

class ShaderBadInput : public StreamTest, public testing::WithParamInterface<BadShader> {};

TEST_P(ShaderBadInput, FailsWithAClearError)
{
    std::istringstream in(GetParam().bytes());
    Rend::Shader shader;
    try {
        // Calls read directly, since these bytes start at the name and carry no class name for
        // readObject to choose by.
        shader.read(in);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Only part of the message is matched, enough to tell which check refused the input; the
        // full text is printed on failure.
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ShaderBadInput, testing::ValuesIn(kBadShaders),
                         caseName<BadShader>);

TEST_F(StreamTest, EveryCutOfAShaderLibraryFails)
{
    Rend::ShaderLibrary& library = Rend::ShaderLibrary::instance();
    // Two shaders, one with two states, so that the cuts fall within counts, names and state
    // fields alike.
    library.addShader(shaderOf("a", {Ref<Rend::State>(changedMaterial()), Ref<Rend::State>(changedStencil())}));
    library.addShader(shaderOf("b", {Ref<Rend::State>(changedDither())}));
    std::ostringstream out;
    library.write(out);
    const std::string bytes = out.str();
    // Starts at nothing kept and stops one byte short of the whole, as the full stream must
    // succeed. At every cut the error must be a runtime_error; another exception type fails the
    // test.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(library.read(in), std::runtime_error) << "kept " << keep << " of " << bytes.size();
    }
    std::istringstream whole(bytes);
    // The library held both shaders when they were written, so a count of 2 here means that read
    // replaces the contents; appending would give at least 4. It also shows that the failed reads
    // left the library usable.
    library.read(whole);
    EXPECT_EQ(library.getShaders().size(), 2u);
}

// --- shader library ---

TEST_F(StreamTest, LibraryKeepsDuplicatesAndFindsTheFirstOfAName)
{
    Rend::ShaderLibrary& library = Rend::ShaderLibrary::instance();
    const Ref<Rend::Shader> first = shaderOf("metal", {});
    const Ref<Rend::Shader> second = shaderOf("metal", {});
    library.addShader(first);
    // The same object twice takes two entries, so it needs the two removals below: each takes out
    // one. Only then does the search by name reach the second shader.
    library.addShader(first);
    library.addShader(second);
    EXPECT_EQ(library.getShaders().size(), 3u);
    EXPECT_EQ(library.findShader("metal"), first);
    EXPECT_FALSE(library.findShader("Metal")); // exact, case-sensitive
    library.removeShader(first);
    library.removeShader(first);
    EXPECT_EQ(library.findShader("metal"), second);
    EXPECT_FALSE(library.containsShader(first));
}

TEST_F(StreamTest, LibraryRereadsInOrderAndRefusesOtherObjects)
{
    Rend::ShaderLibrary& library = Rend::ShaderLibrary::instance();
    library.addShader(shaderOf("one", {Ref<Rend::State>(changedAlpha())}));
    library.addShader(shaderOf("two", {}));
    std::ostringstream out;
    library.write(out);
    // This destroys the object that the reference above names, so from here on the library has to
    // be fetched through instance(), which makes a new, empty one.
    Rend::ShaderLibrary::destroyInstance();
    std::istringstream in(out.str());
    Rend::ShaderLibrary::instance().read(in);
    ASSERT_EQ(Rend::ShaderLibrary::instance().getShaders().size(), 2u);
    EXPECT_EQ(Rend::ShaderLibrary::instance().getShaders()[1]->getName(), "two");

    std::ostringstream notShader;
    // A well-formed stream, a count of 1 and then one framed object, whose class is registered but
    // is not a shader. The failure therefore comes from the type check, not from damaged bytes.
    Core::writeU32(notShader, 1);
    Core::ClassRegistry::instance().writeObject(notShader, Ref<Core::Streamable>(changedAlpha()));
    std::istringstream bad(notShader.str());
    EXPECT_THROW(Rend::ShaderLibrary::instance().read(bad), std::runtime_error);
}

// --- index batches ---

TEST(IndexBatch, AddDoublesAFullBatchAndReturnsThePosition)
{
    Rend::IndexBatch batch(4);
    for (uint32_t i = 0; i < 4; ++i)
        batch.add(10 + i);
    // The fifth index meets a full batch of 4, which doubles to 8. The returned position counts
    // from zero, so it is 4, the count before the add.
    EXPECT_EQ(batch.add(99), 4u);
    EXPECT_EQ(batch.getCapacity(), 8u);
    EXPECT_EQ(batch.getCount(), 5u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(batch.getIndex(i), 10 + i); // kept across the growth
    EXPECT_EQ(batch.getIndex(4), 99u);
}

TEST(IndexBatch, AddOnAnEmptyBatchGrowsToAFirstCapacity)
{
    Rend::IndexBatch batch;
    // Doubling a capacity of zero would leave it at zero, so an empty batch needs a starting size
    // of its own.
    EXPECT_EQ(batch.add(7), 0u);
    EXPECT_EQ(batch.getCapacity(), Rend::IndexBatch::kFirstCapacity);
}

TEST(IndexBatch, SetCountStaysWithinTheCapacityAndReserveNeverShrinks)
{
    Rend::IndexBatch batch(10);
    // setCount neither grows the batch nor fails: 100 is cut to the capacity of 10. Callers that
    // need more room must reserve it first.
    batch.setCount(100);
    EXPECT_EQ(batch.getCount(), 10u);
    // Asking for less than there is does nothing, so neither the capacity nor the count falls to
    // 4.
    batch.reserve(4);
    EXPECT_EQ(batch.getCapacity(), 10u);
    EXPECT_EQ(batch.getCount(), 10u);
}

TEST(IndexBatch, HugeReserveFailsAndLeavesTheBatchAlone)
{
    Rend::IndexBatch batch(2);
    batch.add(5);
    // A request for 1073741824 indices must fail before the batch is altered: the old storage,
    // count and capacity stay valid, so a caller may catch the error and go on with what it has.
    EXPECT_THROW(batch.reserve(1u << 30), std::bad_alloc);
    EXPECT_EQ(batch.getCapacity(), 2u);
    EXPECT_EQ(batch.getCount(), 1u);
    EXPECT_EQ(batch.getIndex(0), 5u);
}

// --- the renderer's state mask (no window needed) ---

TEST(StateMask, EachKindOwnsItsBitsAndResetSetsAllOfThem)
{
    NoWindowRenderer renderer;
    // A new renderer starts with all 14 bits set, so every kind is writable until it is closed.
    EXPECT_EQ(renderer.getStateMask(), 0x3fffu);
    for (int32_t type = 0; type < Rend::State::kTypeCount; ++type) {
        renderer.setStateWritable(type, false);
        EXPECT_FALSE(renderer.isStateWritable(type)) << type;
        // Closing one kind clears exactly the bits that stateBits gives for it and no others. The
        // reset after each turn matters, because the next comparison starts from the full mask.
        EXPECT_EQ(renderer.getStateMask(), 0x3fffu & ~Rend::Renderer::stateBits(type)) << type;
        renderer.resetStateMask();
    }
    // The program kind owns two bits, 11 and 12. Numbers that are no kind own none, negative ones
    // included, so they change nothing in the mask.
    EXPECT_EQ(Rend::Renderer::stateBits(Rend::State::Program), 0x1800u);
    EXPECT_EQ(Rend::Renderer::stateBits(12), 0u);
    EXPECT_EQ(Rend::Renderer::stateBits(-1), 0u);
}

TEST(StateMask, ProgramKindIsWritableWhileEitherOfItsBitsIsSet)
{
    NoWindowRenderer renderer;
    renderer.setProgramStateWritable(false);
    EXPECT_FALSE(renderer.isProgramStateWritable());
    renderer.setProgramStateWritable(true);
    renderer.setBlendStateWritable(false);
    EXPECT_FALSE(renderer.isBlendStateWritable());
    // Closing blending must not close programs with it; they stay writable as long as one of their
    // two bits is left.
    EXPECT_TRUE(renderer.isProgramStateWritable());
}

TEST(DefaultStates, OnePerKindButProgramsAndNoneAfterShutdown)
{
    NoWindowRenderer renderer;
    // Runs from 0 to ZBuffer inclusive, so it also covers 9, which the table of kinds above leaves
    // out.
    for (int32_t type = 0; type <= Rend::State::ZBuffer; ++type) {
        ASSERT_TRUE(renderer.getDefaultState(type)) << type;
        EXPECT_EQ(renderer.getDefaultState(type)->getType(), type);
    }
    // Programs have no default and 99 is no kind; both give an empty reference, so callers must
    // test the result before using it.
    EXPECT_FALSE(renderer.getDefaultState(Rend::State::Program));
    EXPECT_FALSE(renderer.getDefaultState(99));
    // Shutdown lets the defaults go, and asking afterwards gives an empty reference, not a stale
    // one.
    renderer.shutdown();
    EXPECT_FALSE(renderer.getDefaultState(Rend::State::Alpha));
}

} // namespace
