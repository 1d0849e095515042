// The load's last step (FirstUseCopies) in a real GL context, after a container written
// with the project's writers is read:
// - it leaves every piece of GL state it could touch as it found it, whether that was the
//   renderer's baseline or something else entirely: buffer bindings, each unit's texture
//   bindings and enables, the active and client active unit, pixel store, matrix mode;
// - an effect drawing from client arrays (the tunnel) draws the same frame right after it
//   as without it, in a show holding a mesh drawn from buffers;
// - a picture the driver cannot make, which the show never binds, is left for its first
//   bind to report, and everything else is made.
#include "Player/support/CaseName.h"
#include "Player/support/ReleaseFirstUseCopies.h"
#include "Player/support/ShowGLTest.h"
#include "show/Images.h"
#include "show/Meshes.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/container/PPCFormat.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/StringVariable.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Math/Perlin.h"
#include "Math/Random.h"
#include "Player/FirstUseCopies.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshLibrary.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The GL state the load's last step could change, by name.
using GLState = std::map<std::string, GLint>;

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLState firstUseState()
{
    GLState state = {
        {"array buffer", integer(GL_ARRAY_BUFFER_BINDING)},
        {"element array buffer", integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)},
        {"active texture", integer(GL_ACTIVE_TEXTURE)},
        {"client active texture", integer(GL_CLIENT_ACTIVE_TEXTURE)},
        {"unpack alignment", integer(GL_UNPACK_ALIGNMENT)},
        {"unpack row length", integer(GL_UNPACK_ROW_LENGTH)},
        {"unpack skip rows", integer(GL_UNPACK_SKIP_ROWS)},
        {"unpack skip pixels", integer(GL_UNPACK_SKIP_PIXELS)},
        {"pack alignment", integer(GL_PACK_ALIGNMENT)},
        {"matrix mode", integer(GL_MATRIX_MODE)},
        {"vertex array", glIsEnabled(GL_VERTEX_ARRAY)},
        {"normal array", glIsEnabled(GL_NORMAL_ARRAY)},
    };
    struct Target {
        const char* name;
        GLenum target, binding;
    };
    const Target targets[] = {{"1D", GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
                              {"2D", GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
                              {"3D", GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
                              {"cube map", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP}};
    const int units = std::min(integer(GL_MAX_TEXTURE_UNITS), 8);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const std::string prefix = "unit " + std::to_string(unit) + " ";
        for (const Target& t : targets) {
            state[prefix + t.name + " binding"] = integer(t.binding);
            state[prefix + t.name + " enabled"] = glIsEnabled(t.target);
        }
    }
    glActiveTexture(GLenum(state["active texture"]));
    return state;
}

std::string differences(const GLState& before, const GLState& after)
{
    std::ostringstream out;
    for (const auto& [name, value] : before)
        if (after.at(name) != value)
            out << name << ": " << value << " before, " << after.at(name) << " after\n";
    return out.str();
}

// GL objects of the test's own that a starting state binds.
struct SpareObjects {
    SpareObjects()
    {
        glGenTextures(2, textures);
        glGenBuffers(2, buffers);
    }
    ~SpareObjects()
    {
        glDeleteTextures(2, textures);
        glDeleteBuffers(2, buffers);
    }
    GLuint textures[2] = {};
    GLuint buffers[2] = {};
};

// The renderer's baseline, which the player's loading bar and every frame leave.
void rendererBaseline(const SpareObjects&)
{
    RendTest::glRenderer().unbindAllTextures();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glClientActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_MODELVIEW);
}

// Everything away from the baseline: a caller in the middle of its own drawing.
void busyCaller(const SpareObjects& spare)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spare.textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, spare.textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glEnable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE1);
    glBindBuffer(GL_ARRAY_BUFFER, spare.buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spare.buffers[1]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glMatrixMode(GL_TEXTURE);
}

void undoBusyCaller()
{
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_MODELVIEW);
}

constexpr int kWidth = 640, kHeight = 480;
constexpr int kWide = 1 << 15; // a picture side past the driver's largest texture

class FirstUseCopiesGL : public ShowGLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTest::SetUpTestSuite();
        registerShowClasses();
        Math::Perlin::instance()->init(0);
    }

    static void TearDownTestSuite()
    {
        Math::Perlin::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    void TearDown() override
    {
        track_ = nullptr;
        container_ = nullptr;
        destroyLibraries();
    }

    // Writes a show: a plasma picture with every mip level under "clouds.png", a grab
    // texture, a torus drawn from buffers, what `add` adds, and a track of a tunnel of the
    // picture over the whole show. Then reads it back as the player does, up to its last step.
    void load(const std::function<void(Show::ShowWriter&)>& add = {})
    {
        const std::filesystem::path file = showFile("first-use");
        {
            Show::ShowWriter writer;
            writer.addImage("clouds.png", Show::plasma(64, 64));
            writer.addInternalTexture("grab", 128, 128);
            writer.addMesh("torus.msh", Show::torusMsh({}), SG::Mesh::kNormals | SG::Mesh::kBuffers);
            if (add)
                add(writer);
            writer.addRendererResource();
            Rend::TextureLibrary::instance().getTextures().front()->setFilter(5); // written when saved
            auto track = Show::timedNode<EFX::Track>("show", 0, 10);
            auto tunnel = Show::timedNode<EFX::TunnelEffect>("tunnel", 0, 10);
            Show::parameter<Core::StringVariable>(*tunnel, "Texture")->setValue("clouds.png");
            track->addChild(tunnel);
            writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
            writer.save(file.string());
        }
        container_ = readShow(file);
        const auto resource = Core::refCast<EFX::TrackResource>(container_->find("track.efx"));
        ASSERT_TRUE(resource && resource->getTrack());
        track_ = resource->getTrack();
        track_->initTree();
        ASSERT_FALSE(SG::MeshLibrary::instance().getMeshes().empty());
        ASSERT_EQ(Rend::TextureLibrary::instance().findTexture("clouds.png")->getFilter(), 5);
    }

    // The player's frame at the time, read back.
    std::vector<uint8_t> frameAt(float timeSec)
    {
        Math::setRandomState(777);
        beginFrame(0);
        track_->updateTree(timeSec);
        track_->renderTree(&renderer(), timeSec);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        readWindow(kWidth, kHeight, pixels.data());
        return pixels;
    }

    Core::Ref<Core::PPCFormat> container_;
    Core::Ref<EFX::Track> track_;
};

struct StartingState {
    const char* name;
    void (*set)(const SpareObjects&);
};

std::ostream& operator<<(std::ostream& out, const StartingState& state) { return out << state.name; }

class FirstUseCopiesState : public FirstUseCopiesGL, public testing::WithParamInterface<StartingState> {};

// Every kind of texture (a picture with mip levels, an internal and a depth texture) and a
// mesh's buffers are made, and the state is as it was: a step that binds 0 when done fails
// the busy caller, one that leaves its last objects bound fails the baseline.
TEST_P(FirstUseCopiesState, LeavesTheGlStateAsItFoundIt)
{
    ASSERT_NO_FATAL_FAILURE(load());
    Core::Ref<Rend::DepthTexture> depth(new Rend::DepthTexture);
    depth->setName("shadow");
    depth->setSize(16, 16);
    Rend::TextureLibrary::instance().addTexture(depth);
    ASSERT_EQ(glError(), unsigned(GL_NO_ERROR));

    const SpareObjects spare;
    GetParam().set(spare);
    const GLState before = firstUseState();
    FirstUseCopies::make();
    const GLState after = firstUseState();
    undoBusyCaller();

    EXPECT_EQ(differences(before, after), "");
    for (const auto& texture : Rend::TextureLibrary::instance().getTextures())
        EXPECT_TRUE(texture->hasLiveTexture()) << texture->getName();
    const Core::Ref<SG::Mesh> mesh = SG::MeshLibrary::instance().find("torus.msh");
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->getVertexBuffer() != 0 && glIsBuffer(mesh->getVertexBuffer()));
    EXPECT_TRUE(mesh->getIndexBuffer() != 0 && glIsBuffer(mesh->getIndexBuffer()));
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

const StartingState kStartingStates[] = {
    {"RendererBaseline", rendererBaseline},
    {"BusyCaller", busyCaller},
};
INSTANTIATE_TEST_SUITE_P(From, FirstUseCopiesState, testing::ValuesIn(kStartingStates),
                         PlayerTest::caseName<StartingState>);

// The tunnel hands GL pointers into its own arrays: with a mesh's index buffer still bound
// they would be read as offsets into it, and the tunnel would vanish or tear. Its frames
// right after the step are those without it, and show the tunnel.
TEST_F(FirstUseCopiesGL, ClientArrayDrawRightAfterTheStepIsTheDrawWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(load());
    for (float t : {0.5f, 2.0f}) {
        releaseFirstUseCopies();
        const std::vector<uint8_t> without = frameAt(t); // each texture made by its first bind
        releaseFirstUseCopies();
        FirstUseCopies::make();
        const std::vector<uint8_t> with = frameAt(t);

        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < with.size(); i += 4) {
            lit += std::max({without[i], without[i + 1], without[i + 2]}) > 16;
            differing += !std::equal(&with[i], &with[i + 3], &without[i]);
        }
        EXPECT_GT(lit, with.size() / 4 / 2) << "at " << t << " s the tunnel covers less than half the frame";
        EXPECT_EQ(differing, 0u) << "at " << t << " s";
    }
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

// Stored shows may hold pictures they never use: one wider than the driver's largest
// texture is left unmade, the rest is made, and its first bind reports what it always did
// (the player adds the file, the effect and the time to it: test_player_run).
TEST_F(FirstUseCopiesGL, PictureTheDriverCannotMakeIsLeftForItsFirstBind)
{
    ASSERT_GT(kWide, integer(GL_MAX_TEXTURE_SIZE)) << "the driver takes the wide picture: nothing to test";
    ASSERT_NO_FATAL_FAILURE(
        load([](Show::ShowWriter& writer) { writer.addImage("wide.png", Show::solid(kWide, 1, {})); }));
    const GLState before = firstUseState();
    EXPECT_NO_THROW(FirstUseCopies::make());
    EXPECT_EQ(differences(before, firstUseState()), "");

    const Core::Ref<Rend::Texture> wide = Rend::TextureLibrary::instance().findTexture("wide.png");
    ASSERT_TRUE(wide);
    EXPECT_FALSE(wide->hasLiveTexture());
    for (const auto& texture : Rend::TextureLibrary::instance().getTextures())
        if (texture != wide)
            EXPECT_TRUE(texture->hasLiveTexture()) << texture->getName();
    try {
        wide->bind();
        FAIL() << "the wide picture was bound";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("texture of image 'wide.png': size 32768 x 1 outside 1..", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

} // namespace
