// The `player` program end to end: it runs in a temporary folder under the virtual X
// server with the dummy audio driver, reads the show generated there, and is judged by
// its exit code, its standard error and the frames its test hook saved.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"
#include "Player/support/ManyResources.h"
#include "Player/support/MusicDamage.h"
#include "Player/support/ToneEncoder.h"

#include "show/Meshes.h"
#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/SampleShow.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Img/ImageResource.h"
#include "Player/ReadProgress.h"
#include "SG/geometry/Array.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using PlayerTest::Frame;
using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using testing::HasSubstr;

std::vector<uint8_t> shortMusic(double seconds)
{
    Show::MusicDesc desc;
    desc.seconds = seconds;
    return Show::encodeOggVorbis(Show::synthesiseMusic(desc), 2, desc.sampleRate);
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three images and a second of music, no track.
void writeImagesAndMusic(Show::ShowWriter& writer)
{
    writer.addImage("red.png", Show::solid(16, 16, {255, 0, 0, 255}));
    writer.addImage("green.png", Show::solid(16, 16, {0, 255, 0, 255}));
    writer.addImage("blue.png", Show::solid(16, 16, {0, 0, 255, 255}));
    writer.addMusic("music.ogg", shortMusic(1.0));
}

// A track that ends at once, so the show loads and closes.
void addEmptyTrack(Show::ShowWriter& writer)
{
    EFX::registerClasses();
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(Show::timedNode<EFX::Track>("show", 0, 0))),
               EFX::TrackResource::kLoadOrder);
}

void writeImagesMusicAndTrack(Show::ShowWriter& writer)
{
    writeImagesAndMusic(writer);
    addEmptyTrack(writer);
}

void saveShow(const PlayerProcess& p, const std::string& name, const std::function<void(Show::ShowWriter&)>& fill)
{
    Show::ShowWriter writer;
    fill(writer);
    writer.save(p.folder() + "/" + name);
    // "scenes.sg" is written from the scene library: start the next show without these.
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// Three seconds of music whose middle page fails its checksum: one byte of its sound flipped.
std::vector<uint8_t> damagedOgg()
{
    std::vector<uint8_t> music = shortMusic(3.0);
    const auto pages = PlayerTest::oggPages(music);
    size_t at = 0;
    for (size_t i = 0; i <= pages.size() / 2; ++i)
        at += pages[i].size();
    music[at - 1] ^= 0xFF;
    return music;
}

// A second of MP3 whose middle is overwritten with text: more than the decoder searches
// for its next frame.
std::vector<uint8_t> damagedMp3()
{
    std::vector<uint8_t> music = PlayerTest::encode({PlayerTest::Codec::Mp3, 1000.0, 1.0, 44100, 2});
    std::fill_n(music.begin() + std::ptrdiff_t(music.size() / 2), 4096, uint8_t('x'));
    return music;
}

// "scenes.sg" with the scene `sceneName`: one row of `cells` tori of 2,304 triangles each.
void addTorusRowScene(Show::ShowWriter& writer, const std::string& sceneName, int32_t cells)
{
    writer.addMesh("torus.msh", Show::torusMsh({}), 0); // 48 x 24 quads in one batch
    Core::Ref<SG::Array> row(new SG::Array);
    row->setName("row");
    row->setMesh(SG::MeshLibrary::instance().find("torus.msh"));
    row->setCountX(cells);
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName(sceneName);
    scene->setRoot(row);
    SG::SceneLibrary::instance().add(scene);
    writer.add(Core::Ref<Core::Resource>(new SG::SceneResource), SG::SceneResource::kLoadOrder);
}

// A show saved whole as "whole.ppc", then as "demo.ppc" (or gzip'd as "demo.ppz") without
// its last `drop` bytes.
void saveCutShow(const PlayerProcess& p, size_t drop, const std::function<void(Show::ShowWriter&)>& fill,
                 const std::string& name = "demo.ppc")
{
    saveShow(p, "whole.ppc", fill);
    const std::vector<uint8_t> whole = fileBytes(p.folder() + "/whole.ppc");
    const std::vector<uint8_t> kept = cut(whole, whole.size() - drop);
    if (name == "demo.ppz")
        PlayerTest::saveGzip(p.folder() + "/" + name, std::string(kept.begin(), kept.end()));
    else
        p.writeFile(name, kept);
}

// One resource of 4,096 bytes that no library reads.
void addBlob(Show::ShowWriter& writer)
{
    writer.addBytes("blob.bin", std::vector<uint8_t>(4096, 0x5a), 0);
}

bool isWhite(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool isBlack(const uint8_t* p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }

// --- Bad shows: a clear message on standard error and exit code 1, or the documented end.

struct BadShow {
    std::string name;
    std::function<void(const PlayerProcess&)> make;
    int exitCode;
    std::string error; // expected in standard error; empty: nothing is written there
};

void PrintTo(const BadShow& c, std::ostream* os)
{
    *os << c.name;
}

class BadShowTest : public testing::TestWithParam<BadShow> {};

TEST_P(BadShowTest, EndsCleanlyWithItsMessage)
{
    const BadShow& c = GetParam();
    PlayerProcess player;
    c.make(player);
    const PlayerRun run = player.run();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errorText;
    if (c.error.empty()) {
        EXPECT_EQ(run.errorText.find("std::"), std::string::npos) << run.errorText;
    } else {
        EXPECT_THAT(run.errorText, HasSubstr(c.error));
    }
}

// One row per kind of broken show. Each message names the file, then the resource being
// read when there is one, keeps the reader's own words and says what is wrong.
const BadShow kBadShows[] = {
    {"NoContainer", [](const PlayerProcess&) {}, 1,
     "std::runtime_error: demo.ppz: Unable to open PPZ file (there is no such file)\n"},
    {"EmptyFile", [](const PlayerProcess& p) { p.writeFile("demo.ppc", {}); }, 1,
     "std::runtime_error: demo.ppc: Unknown file type (not a show container: the file is empty)\n"},
    {"WrongMagic",
     [](const PlayerProcess& p) { p.writeFile("demo.ppc", {'P', 'P', 'F', 'X', 0x10, 0, 0, 0, 0, 0}); }, 1,
     "std::runtime_error: demo.ppc: Unknown file type (not a show container: it does not start with the header "
     "\"PPFS\")\n"},
    {"NotGzip", [](const PlayerProcess& p) { p.writeFile("demo.ppz", {'n', 'o', 't', ' ', 'g', 'z'}); }, 1,
     "std::runtime_error: demo.ppz: Unknown file type (not a show container: it does not start with the header "
     "\"PPFS\")\n"},
    {"WrongVersion",
     [](const PlayerProcess& p) { p.writeFile("demo.ppc", {'P', 'P', 'F', 'S', 0x20, 0, 0, 0, 0, 0}); }, 1,
     "std::runtime_error: demo.ppc: Unsupported file version (version 0x20; this player reads version 0x10)\n"},
    {"TruncatedContainer",
     [](const PlayerProcess& p) {
         saveShow(p, "whole.ppc", writeImagesAndMusic);
         const std::vector<uint8_t> whole = fileBytes(p.folder() + "/whole.ppc");
         p.writeFile("demo.ppc", cut(whole, whole.size() / 2)); // inside the music, the largest
     },
     1, "std::runtime_error: demo.ppc: resource \"music.ogg\" data: expected "},
    // Cut inside a resource's data: a compressed stream can only bound what is left, so there
    // the data is found short as it is read.
    {"ContainerCutInsideAResource", [](const PlayerProcess& p) { saveCutShow(p, 1000, addBlob); }, 1,
     "std::runtime_error: demo.ppc: resource \"blob.bin\" data: expected 4096 bytes, at most 3096 left (the file "
     "is cut short inside this resource)\n"},
    {"CompressedContainerCutInsideAResource",
     [](const PlayerProcess& p) { saveCutShow(p, 1000, addBlob, "demo.ppz"); }, 1,
     "std::runtime_error: demo.ppz: resource \"blob.bin\" data: expected 4096 bytes, found 3096 (the file is cut "
     "short inside this resource)\n"},
    {"CorruptImage",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             Core::Ref<Core::Resource> image(new Img::ImageResource);
             image->setName("logo.dds");
             const std::string bytes = "a picture, but not a DDS one";
             image->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
             w.add(image, Show::kImageOrder);
         });
     },
     1, "std::runtime_error: demo.ppc: resource \"logo.dds\": This is not an DDS file.\n"},
    {"FontThatIsNoFont",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) { w.addFont("font.ttf", {'n', 'o', 'p', 'e'}, 24); });
     },
     1,
     "std::runtime_error: demo.ppc: resource \"font.ttf\": FT_New_Face failed (there is probably a problem with "
     "your font file)\n"},
    {"CorruptMusic",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) { w.addBytes("music.ogg", {'O', 'g', 'g', 'S', 1, 2, 3}, 0); });
     },
     1,
     "std::runtime_error: demo.ppc: music \"music.ogg\": Ogg Vorbis data is damaged at its start (the first page "
     "is cut or fails its checksum)\n"},
    {"TruncatedMusic",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppz", [](Show::ShowWriter& w) {
             const std::vector<uint8_t> music = shortMusic(1.0);
             w.addMusic("music.ogg", cut(music, 100)); // inside the Vorbis headers
         });
     },
     1,
     "std::runtime_error: demo.ppz: music \"music.ogg\": Ogg Vorbis data is cut short (its last page does not end "
     "the stream)\n"},
    {"DamagedOggMusic",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) { w.addMusic("music.ogg", damagedOgg()); });
     },
     1,
     "std::runtime_error: demo.ppc: music \"music.ogg\": Ogg Vorbis data is damaged after 1.00 seconds (a page is "
     "missing or fails its checksum)\n"},
    {"DamagedMp3Music",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) { w.addMusic("music.mp3", damagedMp3()); });
     },
     1,
     "std::runtime_error: demo.ppc: music \"music.mp3\": MP3 data is damaged after 0.50 seconds (Failed to find "
     "valid MPEG data within limit on resync)\n"},
    {"MusicOfNeitherKind",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             const std::string text(3000, 'x');
             w.addMusic("music.ogg", std::vector<uint8_t>(text.begin(), text.end()));
         });
     },
     1,
     "std::runtime_error: demo.ppc: music \"music.ogg\": not Ogg Vorbis or MP3 data (the decoders found no valid "
     "stream)\n"},
    // MSH and LWO bytes a reader refuses give no mesh and no error (a model naming it draws
    // nothing); a mesh of a kind no reader knows is an error.
    {"MeshOfNoKnownKind",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             Core::Ref<Core::Resource> mesh(new SG::MeshResource);
             mesh->setName("rock.obj");
             const std::vector<uint8_t> bytes = Show::torusMsh({});
             mesh->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
             w.add(mesh, SG::MeshResource::kLoadOrder);
         });
     },
     1,
     "std::runtime_error: demo.ppc: resource \"rock.obj\": unsupported mesh type: rock.obj (a mesh resource's "
     "name must contain \".msh\" or \".lwo\")\n"},
    {"CorruptScene",
     [](const PlayerProcess& p) {
         saveCutShow(p, 1, [](Show::ShowWriter& w) { addTorusRowScene(w, "stage", 2); }); // "scenes.sg" is last
     },
     1,
     "std::runtime_error: demo.ppc: resource \"scenes.sg\": scene \"stage\": stream ends inside its camera keys "
     "(the file is cut short inside this resource)\n"},
    {"CorruptTrack", [](const PlayerProcess& p) { saveCutShow(p, 1, addEmptyTrack); }, 1,
     "std::runtime_error: demo.ppc: resource \"track.efx\": track node \"show\": stream ends inside its time "
     "interval (the file is cut short inside this resource)\n"},
    {"CompressedCorruptTrack", [](const PlayerProcess& p) { saveCutShow(p, 1, addEmptyTrack, "demo.ppz"); }, 1,
     "std::runtime_error: demo.ppz: resource \"track.efx\": track node \"show\": stream ends inside its time "
     "interval (the file is cut short inside this resource)\n"},
    {"SceneOverTheFrameBudget",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) { addTorusRowScene(w, "crowd", 1500); });
     },
     1,
     "std::runtime_error: demo.ppc: resource \"scenes.sg\": scene \"crowd\": a frame would draw 3456000 "
     "triangles, over the budget of 3000000\n"},
    // The scene passes alone (2,073,600 triangles); the track plays it twice at once.
    {"TrackOverTheFrameBudget",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             addTorusRowScene(w, "half", 900);
             EFX::registerClasses();
             auto track = Show::timedNode<EFX::Track>("show", 0, 1);
             for (const char* name : {"left", "right"}) {
                 auto effect = Show::timedNode<EFX::SceneEffect>(name, 0, 1);
                 Show::parameter<Core::StringVariable>(*effect, "Scene")->setValue("half");
                 track->addChild(effect);
             }
             w.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
         });
     },
     1,
     "std::runtime_error: demo.ppc: resource \"track.efx\": track \"show\": a frame would draw 4147200 "
     "triangles, over the budget of 3000000\n"},
    // A picture the driver cannot make ends the show at its first bind (one never bound
    // plays: test_player_in_process), here in the unseen first frame at the load's end: the
    // error names the file, the effect and the show's time as the frame watchdog's does.
    {"PictureTheDriverCannotMake",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             w.addImage("wide.png", Show::solid(1 << 15, 1, {}));
             w.addRendererResource();
             EFX::registerClasses();
             auto track = Show::timedNode<EFX::Track>("show", 0, 1);
             auto image = Show::timedNode<EFX::ImageEffect>("wide", 0, 1);
             Show::parameter<Core::StringVariable>(*image, "Texture")->setValue("wide.png");
             track->addChild(image);
             w.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
         });
     },
     1,
     "std::runtime_error: demo.ppc: drawing effect \"wide\" at 0.00 s of the show: texture of image 'wide.png': "
     "size 32768 x 1 outside 1.."},
    {"ProgramThatDoesNotCompile",
     [](const PlayerProcess& p) {
         saveShow(p, "demo.ppc", [](Show::ShowWriter& w) {
             w.addProgram("broken.glsl", "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n"
                                         "#fragmentprogram\nvoid main() { nonsense; }\n");
         });
     },
     1, "std::runtime_error: demo.ppc: resource \"broken.glsl\": GLSL LOG:"},
    // Without "track.efx" there is nothing to show.
    {"EmptyContainer", [](const PlayerProcess& p) { saveShow(p, "demo.ppc", [](Show::ShowWriter&) {}); }, 1,
     "std::runtime_error: No track.efx in demo.ppc (the container holds no effects track to play)\n"},
    {"NoTrack", [](const PlayerProcess& p) { saveShow(p, "demo.ppz", writeImagesAndMusic); }, 1,
     "std::runtime_error: No track.efx in demo.ppz (the container holds no effects track to play)\n"},
    // A small gzip file that claims 4 billion entries, holds 20,000 empty ones, then garbage:
    // read at the container's pace, it ends with the container's error in moments.
    {"HostileEntryCount",
     [](const PlayerProcess& p) {
         PlayerTest::saveGzip(p.folder() + "/demo.ppz", PlayerTest::emptyResourcesContainer(0xFFFFFFFF, 20000) +
                                                           std::string(1 << 20, '\xFF'));
     },
     1,
     "std::runtime_error: demo.ppz: unable to read Core::Resource but found Core::Streamable* (entry 20001 of "
     "4294967295: the file ends before it)\n"},
};

INSTANTIATE_TEST_SUITE_P(Shows, BadShowTest, testing::ValuesIn(kBadShows), PlayerTest::caseName<BadShow>);

// --- Loading.

// 1024 x 768 shows the 640 x 480 loading screen 1.6 times larger; the bar's middle row is
// 384 from the top, the bar starts at x = 51 and ends at 1.6 * (32 + 576 * fraction). The
// container's read fills the bar's first ReadProgress::kReadShare.
int barEndX(double fraction)
{
    return int(1.6 * (32 + 576 * fraction));
}

int readBarEndX(double readFraction)
{
    return barEndX(ReadProgress::kReadShare * readFraction);
}

TEST(PlayerLoading, BarGrowsOneStepPerResource)
{
    PlayerProcess player;
    saveShow(player, "demo.ppz", writeImagesMusicAndTrack);
    const PlayerRun run = player.run();
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    // One frame per resource at most (a display interval apart), always the first and last.
    const int frames = player.loadingFrameCount();
    ASSERT_GE(frames, 2);
    ASSERT_LE(frames, 5);

    const Frame first = player.frame("loading-0");                           // fraction 0: an empty frame
    const Frame last = player.frame("loading-" + std::to_string(frames - 1)); // 4/5 read, no texture to make
    ASSERT_TRUE(first.valid() && last.valid());
    ASSERT_EQ(last.width, 1024);
    ASSERT_EQ(last.height, 768);
    EXPECT_TRUE(isBlack(first.at(100, 384)));
    EXPECT_TRUE(isWhite(last.at(100, 384)));
    EXPECT_TRUE(isWhite(last.at(readBarEndX(0.8) - 8, 384)));
    EXPECT_TRUE(isBlack(last.at(readBarEndX(0.8) + 8, 384)));
    EXPECT_TRUE(isBlack(last.at(100, 100)));
    EXPECT_TRUE(isBlack(last.at(900, 700)));
}

// The textures the load ends by making (one for each of the three pictures) fill the rest
// of the bar.
TEST(PlayerLoading, TexturesMadeAtTheEndFillTheBar)
{
    PlayerProcess player;
    saveShow(player, "demo.ppc", [](Show::ShowWriter& w) {
        writeImagesAndMusic(w);
        w.addRendererResource();
        addEmptyTrack(w);
    });
    const PlayerRun run = player.run();
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    const Frame last = player.frame("loading-" + std::to_string(player.loadingFrameCount() - 1));
    ASSERT_TRUE(last.valid());
    EXPECT_TRUE(isWhite(last.at(100, 384)));
    EXPECT_TRUE(isWhite(last.at(barEndX(1) - 8, 384))) << "the bar is not full";
}

TEST(PlayerLoading, PlainContainerIsPreferredToGzip)
{
    PlayerProcess player;
    saveShow(player, "demo.ppz", writeImagesMusicAndTrack);
    saveShow(player, "demo.ppc", [](Show::ShowWriter& w) {
        w.addImage("one.png", Show::solid(4, 4, {}));
        addEmptyTrack(w);
    });
    // The last loading frame tells the container: its bar ends at 1/2 of two resources read
    // or at 4/5 of five.
    const auto lastBarReaches = [&](int x) {
        const Frame last = player.frame("loading-" + std::to_string(player.loadingFrameCount() - 1));
        return last.valid() && isWhite(last.at(x, 384));
    };
    PlayerRun run = player.run();
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_TRUE(lastBarReaches(readBarEndX(0.5) - 8));
    EXPECT_FALSE(lastBarReaches(readBarEndX(0.5) + 8));

    std::remove((player.folder() + "/demo.ppc").c_str());
    run = player.run();
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_TRUE(lastBarReaches(readBarEndX(0.8) - 8));
}

// --- Shows with a track.

// A track over [start, end] with a sequence and effects that name resources the show
// does not hold (absent names leave an effect with nothing to draw).
void addTrack(Show::ShowWriter& writer, float startSec, float endSec)
{
    EFX::registerClasses();
    auto track = Show::timedNode<EFX::Track>("show", startSec, endSec);
    auto scene = Show::timedNode<EFX::Sequence>("scene", startSec, endSec);
    auto tunnel = Show::timedNode<EFX::TunnelEffect>("tunnel", startSec, endSec);
    Show::parameter<Core::StringVariable>(*tunnel, "Texture")->setValue("missing.png");
    Show::parameter<Core::FloatVariable>(*tunnel, "Speed")->setFunction(Show::spectrumBand(1, 2.0f));
    auto sceneEffect = Show::timedNode<EFX::SceneEffect>("3d", startSec, endSec);
    Show::parameter<Core::StringVariable>(*sceneEffect, "Scene")->setValue("missing scene");
    scene->addChild(tunnel);
    scene->addChild(sceneEffect);
    track->addChild(scene);
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
}

TEST(PlayerShow, PlaysFromTheTrackStartToItsEndInMusicTime)
{
    PlayerProcess player;
    saveShow(player, "demo.ppz", [](Show::ShowWriter& w) {
        w.addMusic("music.ogg", shortMusic(4.0));
        addTrack(w, 1.0f, 2.5f); // starts one second into the music
    });
    const PlayerRun run = player.run("0,2,2.6");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    // The music was sought to the track's start: the first frame is already past 1 s.
    const Frame first = player.frame("show-0");
    ASSERT_TRUE(first.valid());
    EXPECT_TRUE(isBlack(first.at(100, 384))) << "the loading bar was not cleared away";
    EXPECT_GE(first.timeSec, 1.0f);
    EXPECT_LT(first.timeSec, 2.5f);
    // It played on in real time to 2 s, and stopped at the track's end, not the music's.
    const Frame later = player.frame("show-1");
    ASSERT_TRUE(later.valid());
    EXPECT_GE(later.timeSec, 2.0f);
    EXPECT_LT(later.timeSec, 2.5f);
    EXPECT_FALSE(player.frame("show-2").valid()) << "a frame drawn after the track's end";
    EXPECT_GE(run.seconds, 1.4);
    EXPECT_EQ(player.loadingFrameCount(), 2);
}

// Three full-screen images, one a second: each capture shows the one of its time.
TEST(PlayerShow, ShowsTheEffectOfEachTime)
{
    struct Slot {
        const char* image;
        Show::Rgba colour;
        float captureSec;
    };
    // Each image shows for two seconds and is captured in the middle, so a frame taken up
    // to a second late on a busy machine still falls in its image's time.
    constexpr float kSlotSec = 2;
    const Slot slots[] = {{"red.png", {255, 0, 0, 255}, 1}, {"green.png", {0, 255, 0, 255}, 3},
                          {"blue.png", {0, 0, 255, 255}, 5}};
    PlayerProcess player;
    saveShow(player, "demo.ppz", [&](Show::ShowWriter& w) {
        EFX::registerClasses();
        auto track = Show::timedNode<EFX::Track>("show", 0, 3 * kSlotSec);
        for (int i = 0; i < 3; ++i) {
            w.addImage(slots[i].image, Show::solid(8, 8, slots[i].colour));
            auto image = Show::timedNode<EFX::ImageEffect>(slots[i].image, i * kSlotSec, (i + 1) * kSlotSec);
            Show::parameter<Core::StringVariable>(*image, "Texture")->setValue(slots[i].image);
            Show::parameter<Core::IntegerVariable>(*image, "Width")->setValue(640);
            Show::parameter<Core::IntegerVariable>(*image, "Height")->setValue(480);
            track->addChild(image);
        }
        w.addRendererResource(); // a texture for each image
        w.addMusic("music.ogg", shortMusic(3 * kSlotSec + 0.5));
        w.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    });
    const PlayerRun run = player.run("1,3,5");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    for (int i = 0; i < 3; ++i) {
        const Frame frame = player.frame("show-" + std::to_string(i));
        ASSERT_TRUE(frame.valid()) << slots[i].image;
        // A busy machine may take the frame late: it shows the image of the time it was taken at.
        ASSERT_GE(frame.timeSec, slots[i].captureSec) << slots[i].image;
        ASSERT_LT(frame.timeSec, 3 * kSlotSec) << slots[i].image;
        const Slot& shown = slots[static_cast<int>(frame.timeSec / kSlotSec)];
        for (const auto& [x, y] : {std::pair{512, 384}, std::pair{20, 20}, std::pair{1000, 740}}) {
            const uint8_t* p = frame.at(x, y);
            EXPECT_EQ(p[0], shown.colour.r) << shown.image << " at " << x << "," << y;
            EXPECT_EQ(p[1], shown.colour.g) << shown.image << " at " << x << "," << y;
            EXPECT_EQ(p[2], shown.colour.b) << shown.image << " at " << x << "," << y;
        }
    }
}

// The sample show as the tool writes it: it loads, draws its title over the backdrop, and
// SIGTERM ends it: cleanly between its frames; the sanitized build on a loaded machine may
// be in a frame longer than the player waits for, and then it ends with SIGTERM's status,
// saying so.
TEST(PlayerShow, SampleShowPlaysAndCloses)
{
    PlayerProcess player;
    saveShow(player, "demo.ppz", [](Show::ShowWriter& w) { Show::writeSampleShow(w, {}); });
    const PlayerRun run = player.run("2", 0.5);
    ASSERT_FALSE(run.timedOut);
    const bool forced = run.exitCode == 128 + SIGTERM && run.errorText.find("did not end in time") != std::string::npos;
    EXPECT_TRUE(run.exitCode == 0 || forced) << "exit code " << run.exitCode << "\n" << run.errorText;
    const Frame frame = player.frame("show-0");
    ASSERT_TRUE(frame.valid());
    int lit = 0; // pixels of the backdrop and the title, sampled on a grid
    for (int y = 8; y < frame.height; y += 16)
        for (int x = 8; x < frame.width; x += 16)
            lit += !isBlack(frame.at(x, y));
    EXPECT_GT(lit, 2000) << "of 3072";
}

// The whole sample show, once as the tool writes it and once with nothing but its track and
// its music, so that every effect names textures, fonts and programs that are not there.
// Either way every effect plays through to the track's end and the program ends
// by itself with exit code 0.
struct WholeShow {
    std::string name;
    bool keepEverything;
    int minLitOf3072; // non-black grid samples in each captured frame
};

void PrintTo(const WholeShow& c, std::ostream* os)
{
    *os << c.name;
}

class WholeSampleShowTest : public testing::TestWithParam<WholeShow> {};

TEST_P(WholeSampleShowTest, PlaysEveryEffectToTheTrackEnd)
{
    const WholeShow& c = GetParam();
    PlayerProcess player;
    saveShow(player, "demo.ppz", [&](Show::ShowWriter& w) {
        Show::writeSampleShow(w, {});
        if (c.keepEverything)
            return;
        std::vector<Core::Ref<Core::Resource>> named;
        w.container().forEach([&](const Core::Ref<Core::Resource>& r) {
            if (r->getName() != "track.efx" && r->getName() != "music.ogg")
                named.push_back(r);
        });
        for (const Core::Ref<Core::Resource>& r : named)
            w.container().remove(r);
    });
    // One time in each 2D scene, in the first and a middle 3D stage and in the finale, and
    // one after the track's end.
    const float times[] = {3, 10, 16, 21, 25, Show::stageStartSec(0) + 1.5f,
                           Show::stageStartSec(Show::kStageCount / 2) + 1.5f, Show::kFinaleStartSec + 1.5f};
    std::string captures;
    for (float t : times)
        captures += std::to_string(t) + ",";
    captures += std::to_string(Show::kShowEndSec + 0.15f);
    const PlayerRun run = player.run(captures, -1, 5 * Show::kShowEndSec + 120);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(run.errorText.find("std::"), std::string::npos) << run.errorText;
    EXPECT_EQ(run.errorText.find("a frame ran past"), std::string::npos) << "under the watchdog's default limit";
    EXPECT_GE(run.seconds, Show::kShowEndSec - 0.75) << "the show did not keep the music's pace";
    for (size_t i = 0; i < std::size(times); ++i) {
        const Frame frame = player.frame("show-" + std::to_string(i));
        ASSERT_TRUE(frame.valid()) << "no frame at " << times[i] << " s";
        // However late a busy machine draws it, a frame comes at or after its time, in order,
        // and within the track.
        EXPECT_GE(frame.timeSec, times[i]);
        EXPECT_LT(frame.timeSec, Show::kShowEndSec);
        if (i > 0) {
            EXPECT_GT(frame.timeSec, player.frame("show-" + std::to_string(i - 1)).timeSec);
        }
        // The times asked for fall where the picture is bright; a frame a busy machine drew
        // later may land in a fade, so only a timely frame is held to the bound.
        if (frame.timeSec >= times[i] + 0.5f)
            continue;
        int lit = 0;
        for (int y = 8; y < frame.height; y += 16)
            for (int x = 8; x < frame.width; x += 16)
                lit += !isBlack(frame.at(x, y));
        EXPECT_GE(lit, c.minLitOf3072) << "at " << times[i] << " s";
    }
    EXPECT_FALSE(player.frame("show-" + std::to_string(std::size(times))).valid()) << "a frame after the end";
}

const WholeShow kWholeShows[] = {
    {"AsWritten", true, 1500},
    {"WithoutWhatItNames", false, 0},
};

INSTANTIATE_TEST_SUITE_P(SampleShow, WholeSampleShowTest, testing::ValuesIn(kWholeShows),
                         PlayerTest::caseName<WholeShow>);

// Without music the clock stands at 0: the show holds its first frame until it is stopped
// (here by SIGTERM, which the main loop takes between frames), and then ends normally.
TEST(PlayerShow, WithoutMusicHoldsTheFirstFrameUntilClosed)
{
    PlayerProcess player;
    saveShow(player, "demo.ppc", [](Show::ShowWriter& w) { addTrack(w, 0.0f, 1.0f); });
    const PlayerRun run = player.run("0", 2.0);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_GE(run.seconds, 2.0); // it did not end on its own
    const Frame held = player.frame("show-0");
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(held.timeSec, 0.0f);
}

} // namespace
