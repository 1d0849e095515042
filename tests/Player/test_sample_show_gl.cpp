// The sample show as a viewer meets it: written with the project's own writer, read back in
// this process as the player reads it and drawn frame by frame as the player draws them,
// in a window of the player's size, 1024 x 768.
// - Every node of the track changes the picture somewhere in its interval: a frame is drawn
//   with the node and again with its interval moved out of the show (the generator in the
//   same state both times), at the middle of the node's interval and at the middle of every
//   scene it overlaps (an off-screen node shows only where a later scene uses its texture).
// - No second is blown out or black: the middle frame of every second has a mean luminance
//   between 5 % and 90 %, but for the fade in from black and the fade out at the end.
// - No stretch nearly repeats itself: frames 1.5 s apart differ clearly in 5 % of the pixels.
// - Every text stays wholly on the virtual 640 x 480 screen at every frame of a 30 Hz sweep
//   over its interval, pulses included: the music's spectrum is taken from the show's
//   music as it plays at each time, and the text's block is placed as the text effect
//   places it. What the text draws (its glyphs hang above the block's lines), drawn alone,
//   keeps a margin from the window's edges.
// - Every brush's stamp picture is read with its alpha, so the stamps take its shape.
// - No deformed mesh of the 3D stages tears: played at the player's 60 frames a second
//   through each stage, vertices that share a rest position stay together.
// - The load's last step (the GL copies a first use would make) changes no frame: the
//   opening, two more 2D parts, four stages and the finale, each drawn right after it, are
//   the frames drawn without it.
#include "Player/support/ReleaseFirstUseCopies.h"
#include "Player/support/ShowGLTest.h"
#include "show/Music.h"
#include "show/SampleShow.h"
#include "show/ShowWriter.h"
#include "show/stages/Stages.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/container/PPCFormat.h"
#include "Core/Spectrum.h"
#include "Core/variables/Value.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorValue.h"
#include "EFX/image/TextEffect.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackBudget.h"
#include "EFX/track/TrackResource.h"
#include "Img/Image.h"
#include "Img/ImageLibrary.h"
#include "Math/Perlin.h"
#include "Math/Random.h"
#include "Player/FirstUseCopies.h"
#include "Player/Music.h"
#include "Player/MusicLoader.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/core/Controller.h"
#include "SG/core/Node.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768; // the player's window
constexpr float kScreenWidth = 640, kScreenHeight = 480; // the effects' virtual screen
constexpr double kPlayerFrameSec = 1.0 / 60;             // the frame time of a frame drawn

// A node of the track with the part of the show it can play in: its interval within all
// of its ancestors'.
struct PlacedNode {
    EFX::Node* node;
    std::string path; // "scene / effect"
    float startSec, endSec;
};

class SampleShowTest : public ShowGLTest {
protected:
    // The show is written and read once for all tests.
    static void SetUpTestSuite()
    {
        RendTest::setSharedWindowSize(kWidth, kHeight);
        GLTest::SetUpTestSuite();
        registerShowClasses();
        Math::seedRandom(1);
        Math::Perlin::instance()->init(0);

        const std::filesystem::path file = showFile("sample-show");
        {
            Show::ShowWriter writer;
            Show::writeSampleShow(writer, {});
            writer.save(file.string());
        }
        container_ = readShow(file);
        if (auto resource = Core::refCast<EFX::TrackResource>(container_->find("track.efx")))
            track_ = resource->getTrack();
        // The music is decoded as the player decodes it, which measures what each band of
        // its spectrum reaches: the budget's count below is the player's.
        container_->forEach(MusicLoader());
        if (track_)
            track_->initTree();
    }

    static void TearDownTestSuite()
    {
        track_ = nullptr;
        container_ = nullptr;
        musicFree();
        destroyLibraries();
        Math::Perlin::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    // The player's frame at a time: cleared, default states, update then render. The
    // textures the show draws into start afresh, so what a frame shows of them is its own.
    std::vector<uint8_t> frameAt(float timeSec, uint32_t randomState)
    {
        for (const auto& texture : Rend::TextureLibrary::instance().getTextures())
            if (dynamic_cast<Rend::InternalTexture*>(texture.get()))
                texture->release();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        for (int pass = 0; pass < 2; ++pass) { // the second frame sees what the first left in the grabs
            Math::setRandomState(randomState);
            beginFrame(0);
            // A player's frame went by before the first pass; the second redraws the same
            // instant in no time, so what steps by the frame time steps once a frame.
            renderer().setFrameTimeOverride(pass == 0 ? kPlayerFrameSec : 0);
            renderer().resetStatistics(); // a frame of its own, as the player's: its draw tally starts again
            track_->updateTree(timeSec);
            track_->renderTree(&renderer(), timeSec);
            glDepthMask(GL_TRUE);
        }
        renderer().setFrameTimeOverride(-1);
        readWindow(kWidth, kHeight, pixels.data());
        return pixels;
    }

    // Every leaf of the track, in drawing order.
    static std::vector<PlacedNode> leaves()
    {
        std::vector<PlacedNode> found;
        const EFX::TimeInterval& show = track_->getTimeInterval();
        collect(*track_, "", show.getStart(), show.getEnd(), found);
        return found;
    }

    static void collect(Core::Node& parent, const std::string& path, float start, float end,
                        std::vector<PlacedNode>& found)
    {
        for (const auto& child : parent.getChildren()) {
            auto* node = dynamic_cast<EFX::Node*>(child.get());
            if (!node)
                continue;
            const EFX::TimeInterval& interval = node->getTimeInterval();
            const float s = std::max(start, interval.getStart()), e = std::min(end, interval.getEnd());
            const std::string name = path.empty() ? node->getName() : path + " / " + node->getName();
            if (node->getChildren().empty())
                found.push_back({node, name, s, e});
            else
                collect(*node, name, s, e, found);
        }
    }

    // Draws the text alone and checks that what it draws keeps kInkMargin from the edges.
    void expectInkInside(EFX::TextEffect& text, const std::string& path, float timeSec, int& failures);

    static Core::Ref<Core::PPCFormat> container_;
    static Core::Ref<EFX::Track> track_;
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
};

Core::Ref<Core::PPCFormat> SampleShowTest::container_;
Core::Ref<EFX::Track> SampleShowTest::track_;

// Pixels whose largest channel difference exceeds 24 levels.
size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
        differing += most > 24;
    }
    return differing;
}

// How far two frames are apart: the root mean square of their colour channels' differences
// (0 to 1), and the share of pixels whose largest channel difference is above `levels`.
struct FrameDistance {
    double rmse = 0;
    double differingShare = 0;
};

FrameDistance distance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int levels)
{
    double squares = 0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = int(a[i + c]) - int(b[i + c]);
            squares += double(d) * d;
            most = std::max(most, std::abs(d));
        }
        differing += most > levels;
    }
    const double pixels = double(a.size() / 4);
    return {std::sqrt(squares / (3 * pixels)) / 255, double(differing) / pixels};
}

// A frame drawn right after the load's last step is the frame drawn without it, to the bit:
// both make the same GL objects from the same pixels, and the draws that follow see the
// same state. A buffer left bound turns the opening tunnel's client arrays into offsets into
// a mesh's buffer; a texture left bound or enabled shows through an untextured draw.
TEST_F(SampleShowTest, FramesAfterTheLoadEndStepAreThoseWithoutIt)
{
    ASSERT_TRUE(track_) << "the show has no track";
    ASSERT_FALSE(SG::MeshLibrary::instance().getMeshes().empty()) << "the show has no mesh: nothing binds a buffer";
    // The soft bodies' stage is left out: its simulation steps on with every frame drawn,
    // so no two frames of it are alike.
    const float times[] = {1.2f, 4.5f, 15.0f, Show::stageStartSec(0) + 2, Show::stageStartSec(1) + 2,
                           Show::stageStartSec(5) + 2, Show::stageStartSec(10) + 2, Show::kFinaleStartSec + 1.5f};
    for (float t : times) {
        releaseFirstUseCopies();
        const std::vector<uint8_t> without = frameAt(t, 12345);
        releaseFirstUseCopies();
        FirstUseCopies::make();
        const std::vector<uint8_t> with = frameAt(t, 12345);
        const FrameDistance apart = distance(with, without, 0);
        std::printf("%5.2f s: with the load's last step against without: RMSE %.4f, %.2f %% of the pixels differ\n",
                    t, apart.rmse, 100 * apart.differingShare);
        EXPECT_EQ(apart.differingShare, 0) << "at " << t << " s: RMSE " << apart.rmse << ", "
                                           << 100 * apart.differingShare << " % of the pixels differ";
    }
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

TEST_F(SampleShowTest, EveryNodeChangesThePictureWhereItPlays)
{
    ASSERT_TRUE(track_) << "the show has no track";
    const std::vector<PlacedNode> nodes = leaves();
    std::vector<float> sceneMiddles;
    for (const auto& scene : track_->getChildren())
        if (auto* node = dynamic_cast<EFX::Node*>(scene.get()))
            sceneMiddles.push_back((node->getTimeInterval().getStart() + node->getTimeInterval().getEnd()) / 2);

    const size_t enough = size_t(0.005 * kWidth * kHeight);
    for (const PlacedNode& placed : nodes) {
        std::vector<float> times = {(placed.startSec + placed.endSec) / 2};
        for (float t : sceneMiddles)
            if (placed.startSec < t && t < placed.endSec && t != times[0])
                times.push_back(t);
        const EFX::TimeInterval interval = placed.node->getTimeInterval();
        size_t most = 0;
        for (float t : times) {
            const std::vector<uint8_t> with = frameAt(t, 12345);
            placed.node->setTimeInterval(EFX::TimeInterval(interval.getEnd() + 1000, interval.getEnd() + 1001));
            const std::vector<uint8_t> without = frameAt(t, 12345);
            placed.node->setTimeInterval(interval);
            most = std::max(most, differingPixels(with, without));
            if (most >= enough)
                break;
        }
        EXPECT_GE(most, enough) << placed.path << " changes at most " << most
                                << " pixels by more than 24 levels at the times tried";
    }
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

TEST_F(SampleShowTest, NoSecondIsBlownOutOrBlack)
{
    ASSERT_TRUE(track_) << "the show has no track";
    const float end = track_->getTimeInterval().getEnd();
    for (float t = 1.5f; t < end - 1; t += 1) {
        const std::vector<uint8_t> frame = frameAt(t, 12345);
        double sum = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            sum += 0.299 * frame[i] + 0.587 * frame[i + 1] + 0.114 * frame[i + 2];
        const double mean = sum / (frame.size() / 4) / 255;
        EXPECT_GE(mean, 0.05) << "too dark at " << t << " s";
        EXPECT_LE(mean, 0.90) << "blown out at " << t << " s";
    }
}

// A brush stamps its picture's alpha: one read without alpha stamps solid squares.
TEST_F(SampleShowTest, EveryBrushStampsWithAlpha)
{
    ASSERT_TRUE(track_) << "the show has no track";
    int brushes = 0;
    for (const PlacedNode& placed : leaves()) {
        if (!dynamic_cast<EFX::SplineBrushEffect*>(placed.node))
            continue;
        ++brushes;
        Core::StringValue name;
        placed.node->evaluate("Brush", placed.startSec, &name);
        const Core::Ref<Img::Image> image = Img::ImageLibrary::instance().findImage(name.getValue());
        ASSERT_TRUE(image) << placed.path << ": no image " << name.getValue();
        EXPECT_EQ(Img::Image::getBytesPerPixel(image->getFormat()), 4)
            << placed.path << ": " << name.getValue() << " is read without its alpha";
    }
    EXPECT_GT(brushes, 0) << "the show has no brush";
}

// A stretch where the picture stands still reads as a stall: frames 1.5 s apart (three
// beats) differ clearly everywhere, in the 3D stages' slow camera moves too.
TEST_F(SampleShowTest, NoStretchNearlyRepeatsItself)
{
    ASSERT_TRUE(track_) << "the show has no track";
    constexpr float kStep = 0.5f, kApartSec = 1.5f;
    constexpr size_t kLag = size_t(kApartSec / kStep);
    const size_t enough = size_t(0.05 * kWidth * kHeight);
    const float end = track_->getTimeInterval().getEnd();
    std::vector<std::vector<uint8_t>> recent; // the last kLag + 1 frames, oldest first
    for (float t = 1.0f; t < end - 1; t += kStep) {
        recent.push_back(frameAt(t, 12345));
        if (recent.size() <= kLag)
            continue;
        const size_t differing = differingPixels(recent.front(), recent.back());
        EXPECT_GE(differing, enough) << "the frames at " << t - kApartSec << " s and " << t << " s nearly repeat: "
                                     << differing << " pixels differ by more than 24 levels";
        recent.erase(recent.begin());
    }
}

// Every model of a stage whose mesh its controllers deform, with the pairs of its drawn
// vertices that share a rest position (each paired with the first vertex there).
struct DeformedModel {
    const SG::Model* model;
    std::vector<std::pair<uint32_t, uint32_t>> sharing;
    float tolerance; // a thousandth of the rest shape's size
};

void findDeformedModels(const SG::Node& node, std::vector<DeformedModel>& found)
{
    const auto* model = dynamic_cast<const SG::Model*>(&node);
    if (model && model->getControllerCount() > 0 && !model->getRestPositions().empty()) {
        const std::vector<Math::Vector3>& rest = model->getRestPositions();
        std::vector<bool> drawn(rest.size());
        for (const SG::MeshFace& face : model->getMesh()->getFaces())
            for (uint32_t index : face.indices)
                drawn.at(index) = true;
        float size = 0;
        for (const Math::Vector3& p : rest)
            size = std::max(size, p.distance(rest[0]));
        DeformedModel deformed{model, {}, size / 1000};
        const float same = size * 1e-5f; // the writers' rounding
        for (uint32_t i = 0; i < rest.size(); ++i)
            for (uint32_t j = 0; j < i && drawn[i]; ++j)
                if (drawn[j] && rest[i].distance(rest[j]) <= same) {
                    deformed.sharing.push_back({j, i});
                    break;
                }
        found.push_back(deformed);
    }
    for (const Core::Ref<Core::Node>& child : node.getChildren())
        if (const auto* sceneChild = dynamic_cast<const SG::Node*>(child.get()))
            findDeformedModels(*sceneChild, found);
}

// A deformer moves each vertex by what it knows of that vertex: copies of one point (a
// pole, a seam, a sharp edge) must know the same, or the surface opens between them.
TEST_F(SampleShowTest, NoDeformedMeshTearsAtAnyFrameOfItsStage)
{
    int models = 0, failures = 0;
    for (size_t s = 0; s < Show::kStageCount; ++s) {
        const char* name = Show::stages()[s].name;
        const Core::Ref<SG::Scene> scene = SG::SceneLibrary::instance().find(name);
        ASSERT_TRUE(scene && scene->getRoot()) << "no stage " << name;
        std::vector<DeformedModel> deformed;
        findDeformedModels(*scene->getRoot(), deformed);
        models += int(deformed.size());
        for (int frame = 0; frame <= int(Show::kStageSeconds / kPlayerFrameSec); ++frame) {
            const float timeSec = float(frame * kPlayerFrameSec);
            scene->update(timeSec);
            for (const DeformedModel& d : deformed) {
                const std::vector<SG::MeshVertex>& vertices = d.model->getMesh()->getVertices();
                for (const auto& [first, copy] : d.sharing) {
                    const float apart = vertices[first].position.distance(vertices[copy].position);
                    if (!(apart <= d.tolerance) && failures++ < 8)
                        ADD_FAILURE() << name << " / " << d.model->getName() << ": vertices " << first << " and "
                                      << copy << " share a rest position but are " << apart << " apart at "
                                      << timeSec << " s (at most " << d.tolerance << ")";
                }
            }
        }
    }
    EXPECT_GT(models, 0) << "no stage deforms a mesh";
}

// The text's block as the text effect places it, against the virtual screen.
void expectOnScreen(EFX::TextEffect& text, const std::string& path, float timeSec, int& failures)
{
    Core::StringValue words;
    Core::Vector2Value position, pivot, scale;
    Core::FloatValue angle;
    text.evaluate("Text", timeSec, &words);
    text.evaluate("Position", timeSec, &position);
    text.evaluate("PivotPoint", timeSec, &pivot);
    text.evaluate("Scale", timeSec, &scale);
    text.evaluate("Angle", timeSec, &angle);
    int width = 0, height = 0;
    text.getFont()->measure(words.getValue(), width, height);
    const int halfWidth = width / 2, halfHeight = height / 2;
    const double cornerX = position.getValue().x - halfWidth, cornerY = position.getValue().y - halfHeight;
    const double pivotX = pivot.getValue().x + halfWidth, pivotY = pivot.getValue().y + halfHeight;
    const double a = angle.getValue() * M_PI / 180, c = std::cos(a), s = std::sin(a);
    for (int corner = 0; corner < 4; ++corner) {
        const double x = (corner & 1 ? width : 0) - pivotX, y = (corner & 2 ? height : 0) - pivotY;
        const double sx = x * scale.getValue().x, sy = y * scale.getValue().y;
        const double screenX = cornerX + pivotX + c * sx - s * sy, screenY = cornerY + pivotY + s * sx + c * sy;
        if (screenX < 0 || screenX > kScreenWidth || screenY < 0 || screenY > kScreenHeight) {
            if (failures++ < 8)
                ADD_FAILURE() << path << " \"" << words.getValue() << "\" leaves the screen at " << timeSec
                              << " s: a corner at (" << screenX << ", " << screenY << ")";
            return;
        }
    }
}

// What a text draws, alone over a grey frame: the box of the pixels it changes, against
// the window, in window pixels from its top left.
struct Ink {
    int left = kWidth, top = kHeight, right = -1, bottom = -1; // empty while right < left
};

constexpr int kInkMargin = 12; // window pixels every text's ink keeps from the window's edges

void SampleShowTest::expectInkInside(EFX::TextEffect& text, const std::string& path, float timeSec, int& failures)
{
    constexpr uint8_t kGrey = 128;
    beginFrame(kGrey / 255.0f);
    text.render(&renderer(), timeSec);
    readWindow(kWidth, kHeight, pixels_.data());
    Ink ink;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &pixels_[(size_t(row) * kWidth + size_t(x)) * 4];
            if (std::max({std::abs(p[0] - kGrey), std::abs(p[1] - kGrey), std::abs(p[2] - kGrey)}) <= 8)
                continue;
            const int y = kHeight - 1 - row; // GL's rows count from the bottom
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    if (ink.right < ink.left) // nothing drawn (faded out)
        return;
    if (ink.left < kInkMargin || ink.top < kInkMargin || ink.right >= kWidth - kInkMargin ||
        ink.bottom >= kHeight - kInkMargin) {
        if (failures++ < 8)
            ADD_FAILURE() << path << " draws within " << kInkMargin << " pixels of the window's edge at " << timeSec
                          << " s: its ink spans (" << ink.left << ", " << ink.top << ") to (" << ink.right << ", "
                          << ink.bottom << ")";
    }
}

TEST_F(SampleShowTest, EveryTextStaysOnScreenAtEveryFrame)
{
    ASSERT_TRUE(track_) << "the show has no track";
    const Show::MusicDesc music = Show::sampleShowMusic();
    const std::vector<int16_t> samples = Show::synthesiseMusic(music);
    const uint64_t frames = samples.size() / 2;
    Audio::SpectrumAnalyzer analyzer;

    int texts = 0, failures = 0;
    for (const PlacedNode& placed : leaves()) {
        auto* text = dynamic_cast<EFX::TextEffect*>(placed.node);
        if (!text)
            continue;
        ++texts;
        ASSERT_TRUE(text->getFont()) << placed.path << " has no font";
        for (float t = placed.startSec; t <= placed.endSec; t += 1.0f / 30) {
            const int64_t heard = int64_t(std::llround(double(t) * music.sampleRate));
            analyzer.analyse(samples.data(), frames, heard - Audio::SpectrumAnalyzer::kSize / 2,
                             Core::musicGetSpectrum());
            expectOnScreen(*text, placed.path, t, failures);
            expectInkInside(*text, placed.path, t, failures);
        }
    }
    EXPECT_GT(texts, 0) << "the show has no text";
    std::fill(Core::musicGetSpectrum(), Core::musicGetSpectrum() + Core::spectrumSize, 0.0f);
}

// The show is far from the frame budget: each scene, as read (the read itself refuses one
// over it), asks for at most a tenth of the triangles, draw calls and rebuilt vertices the
// budget allows. The uses of all five parts are printed.
TEST_F(SampleShowTest, EverySceneUsesASmallFractionOfTheFrameBudget)
{
    const std::vector<Core::Ref<SG::Scene>>& scenes = SG::SceneLibrary::instance().getScenes();
    ASSERT_FALSE(scenes.empty()) << "the show has no scenes";
    for (const Core::Ref<SG::Scene>& scene : scenes) {
        const Core::FrameCost cost = scene->frameCost();
        std::printf("scene %-12s triangles %9.0f (%5.2f %%)  draws %7.0f (%5.2f %%)  vertices %9.0f (%5.2f %%)  "
                    "updates %9.0f (%5.2f %%)  bytes %11.0f (%5.2f %%)\n",
                    scene->getName().c_str(), cost.triangles, 100 * cost.triangles / Core::FrameBudget::kTriangles,
                    cost.draws, 100 * cost.draws / Core::FrameBudget::kDraws, cost.vertices,
                    100 * cost.vertices / Core::FrameBudget::kVertices, cost.updates,
                    100 * cost.updates / Core::FrameBudget::kUpdates, cost.bytes,
                    100 * cost.bytes / Core::FrameBudget::kBytes);
        EXPECT_LE(cost.triangles, Core::FrameBudget::kTriangles / 10) << scene->getName();
        EXPECT_LE(cost.draws, Core::FrameBudget::kDraws / 10) << scene->getName();
        EXPECT_LE(cost.vertices, Core::FrameBudget::kVertices / 10) << scene->getName();
    }
}

// The show's parameters cost little to evaluate: every track node's and every scene
// controller's, all evaluated in one frame, come to a thousandth of the update budget, and
// its spectrum histories and other planned memory held on the show's account to a hundredth
// of the memory budget.
TEST_F(SampleShowTest, ParametersCostASmallFractionOfTheFrameBudget)
{
    ASSERT_TRUE(track_);
    double updates = 0;
    std::vector<const Core::Node*> pending{track_.get()};
    while (!pending.empty()) {
        const Core::Node* node = pending.back();
        pending.pop_back();
        if (const auto* parameters = dynamic_cast<const Core::VariableMap*>(node))
            updates += parameters->evaluationCost().updates;
        for (const Core::Ref<Core::Node>& child : node->getChildren())
            pending.push_back(child.get());
    }
    const double trackUpdates = updates;
    for (const Core::Ref<SG::Scene>& scene : SG::SceneLibrary::instance().getScenes())
        pending.push_back(scene->getRoot().get());
    while (!pending.empty()) {
        const auto* node = dynamic_cast<const SG::Node*>(pending.back());
        pending.pop_back();
        if (!node)
            continue;
        for (const Core::Ref<SG::Controller>& controller : node->getControllers())
            updates += controller->evaluationCost().updates;
        for (const Core::Ref<Core::Node>& child : node->getChildren())
            pending.push_back(child.get());
    }
    std::printf("parameter evaluations: track %.0f updates, with the scenes' controllers %.0f (%.3f %%); "
                "memory account %.0f bytes\n",
                trackUpdates, updates, 100 * updates / Core::FrameBudget::kUpdates, Core::MemoryBudget::held());
    EXPECT_GT(trackUpdates, 0);
    EXPECT_LE(updates, Core::FrameBudget::kUpdates / 1000);
    EXPECT_LE(Core::MemoryBudget::held(), Core::MemoryBudget::kBytes / 10);
}

// The track's worst frame, every effect active then counted with the scenes it shows and
// its spectrum bands at what the music reaches, is far from the budget too: under a tenth
// of every part, so that shows several times as rich still load. The shares are printed.
TEST_F(SampleShowTest, TheTrackUsesASmallFractionOfTheFrameBudget)
{
    ASSERT_TRUE(track_);
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track_);
    std::printf("track triangles %.0f (%5.2f %%)  draws %.0f (%5.2f %%)  vertices %.0f (%5.2f %%)  updates %.0f (%5.2f %%)  "
                "bytes %.0f (%5.2f %%)  fill %.1f (%5.2f %%)\n",
                worst.triangles, 100 * worst.triangles / Core::FrameBudget::triangles(), worst.draws,
                100 * worst.draws / Core::FrameBudget::draws(), worst.vertices,
                100 * worst.vertices / Core::FrameBudget::vertices(), worst.updates,
                100 * worst.updates / Core::FrameBudget::updates(), worst.bytes,
                100 * worst.bytes / Core::FrameBudget::bytes(), worst.fill, 100 * worst.fill / Core::FrameBudget::fill());
    EXPECT_LE(worst.triangles, Core::FrameBudget::triangles() / 10);
    EXPECT_LE(worst.draws, Core::FrameBudget::draws() / 10);
    EXPECT_LE(worst.vertices, Core::FrameBudget::vertices() / 10);
    EXPECT_LE(worst.updates, Core::FrameBudget::updates() / 10);
    EXPECT_LE(worst.bytes, Core::FrameBudget::bytes() / 10);
    EXPECT_LE(worst.fill, Core::FrameBudget::fill() / 10);
}

} // namespace
