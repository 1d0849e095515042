// The sample show's effects are seen: the show is written with the project's own writer,
// read back in this process as the player reads it, and one frame inside an effect's
// interval is drawn as the player draws it, once with the effect and once with its
// interval moved out of the show (the generator in the same state both times). Enough
// pixels must differ clearly. Each effect of the show is one row of the table; each 3D
// stage is one row of its own.
#include "Rend/GLTest.h"

#include "show/SampleShow.h"
#include "show/ShowWriter.h"

#include "Core/ClassRegistry.h"
#include "Core/PPCFormat.h"
#include "EFX/EFXRegistration.h"
#include "EFX/Track.h"
#include "EFX/TrackResource.h"
#include "Img/ImageLibrary.h"
#include "Math/MathRegistration.h"
#include "Math/Perlin.h"
#include "Math/Random.h"
#include "Rend/FontLibrary.h"
#include "Rend/RendRegistration.h"
#include "Rend/ShaderLibrary.h"
#include "Rend/TextureLibrary.h"
#include "SG/SGRegistration.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ShownEffect {
    const char* name;
    const char* scene;  // the sequence of the track that holds it
    const char* effect; // its name there
    float timeSec;      // inside its interval
};

void PrintTo(const ShownEffect& e, std::ostream* os)
{
    *os << e.name;
}

std::string caseName(const testing::TestParamInfo<ShownEffect>& info)
{
    return info.param.name;
}

class SampleShowVisibility : public RendTest::GLTest, public testing::WithParamInterface<ShownEffect> {
protected:
    // The show is written and read once for all rows.
    static void SetUpTestSuite()
    {
        GLTest::SetUpTestSuite();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
        Rend::registerClasses();
        Math::seedRandom(1);
        Math::Perlin::instance()->init(0);

        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("sample-show-" + std::to_string(getpid()) + ".ppc");
        {
            Show::ShowWriter writer;
            Show::writeSampleShow(writer, {});
            writer.save(file.string());
        }
        destroyLibraries(); // what the writer left in them
        Rend::TextureLibrary::instance().init();
        container_ = new Core::PPCFormat;
        container_->load(file.string());
        std::filesystem::remove(file);
        if (auto resource = Core::refCast<EFX::TrackResource>(container_->find("track.efx")))
            track_ = resource->getTrack();
        if (track_)
            track_->initTree();
    }

    static void TearDownTestSuite()
    {
        track_ = nullptr;
        container_ = nullptr;
        destroyLibraries();
        Math::Perlin::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    static void destroyLibraries()
    {
        RendTest::glRenderer().unbindAllTextures();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
    }

    // The player's frame at a time: cleared, default states, update then render.
    std::vector<uint8_t> frameAt(float timeSec, uint32_t randomState)
    {
        std::vector<uint8_t> pixels(640 * 480 * 4);
        for (int pass = 0; pass < 2; ++pass) { // the second frame sees what the first left in the grabs
            Math::setRandomState(randomState);
            glClearColor(0, 0, 0, 1);
            glClearDepth(1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            renderer().resetViewport();
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            renderer().resetStateMask();
            renderer().applyDefaultStates();
            track_->updateTree(timeSec);
            track_->renderTree(&renderer(), timeSec);
            glDepthMask(GL_TRUE);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static EFX::Node* find(const char* scene, const char* effect)
    {
        for (const auto& s : track_->getChildren())
            if (s->getName() == scene)
                for (const auto& e : s->getChildren())
                    if (e->getName() == effect)
                        return dynamic_cast<EFX::Node*>(e.get());
        return nullptr;
    }

    static Core::Ref<Core::PPCFormat> container_;
    static Core::Ref<EFX::Track> track_;
};

Core::Ref<Core::PPCFormat> SampleShowVisibility::container_;
Core::Ref<EFX::Track> SampleShowVisibility::track_;

TEST_P(SampleShowVisibility, TheEffectChangesTheFrame)
{
    ASSERT_TRUE(track_) << "the show has no track";
    const ShownEffect& shown = GetParam();
    EFX::Node* node = find(shown.scene, shown.effect);
    ASSERT_TRUE(node) << shown.scene << " / " << shown.effect;
    const EFX::TimeInterval interval = node->getTimeInterval();
    ASSERT_TRUE(interval.contains(shown.timeSec));

    const std::vector<uint8_t> with = frameAt(shown.timeSec, 12345);
    node->setTimeInterval(EFX::TimeInterval(interval.getEnd() + 1000, interval.getEnd() + 1001));
    const std::vector<uint8_t> without = frameAt(shown.timeSec, 12345);
    node->setTimeInterval(interval);

    size_t differing = 0;
    for (size_t i = 0; i < with.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(with[i + c]) - int(without[i + c])));
        differing += most > 24;
    }
    EXPECT_GE(double(differing) / (640.0 * 480.0), 0.005) << differing << " pixels differ by more than 24 levels";
    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
}

const ShownEffect kShownEffects[] = {
    {"tunnel", "title", "tunnel", 4.0f},
    {"diffusion", "rings", "diffusion", 9.3f},
    {"creationRays", "checker", "rays", 13.0f},
    {"creationQuads", "checker", "quads", 14.6f},
    {"knifeExplosion", "feedback", "knife explosion", 25.5f},
    {"distort", "blur", "distort", 19.0f},
    {"blocks", "blur", "blocks", 21.0f},
    {"bitmapExplosion", "feedback", "bitmap explosion", 23.5f},
    {"deformer", "finale", "deformer", Show::kFinaleStartSec + 0.8f},
    {"tentacle", "finale", "tentacle", Show::kFinaleStartSec + 1.5f},
    {"splineBrush", "finale", "brush", Show::kFinaleStartSec + 2.0f},
    {"sceneLit", "finale", "scene lit", Show::kFinaleStartSec + 0.5f},
};

// Every 3D stage, half-way through.
std::vector<ShownEffect> shownStages()
{
    std::vector<ShownEffect> rows;
    for (size_t i = 0; i < Show::kStageCount; ++i) {
        const char* name = Show::stages()[i].name;
        rows.push_back({name, "stages", name, Show::stageStartSec(i) + Show::kStageSeconds / 2});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Show, SampleShowVisibility, testing::ValuesIn(kShownEffects), caseName);
INSTANTIATE_TEST_SUITE_P(Stage, SampleShowVisibility, testing::ValuesIn(shownStages()), caseName);

} // namespace
