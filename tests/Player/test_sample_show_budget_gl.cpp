// The sample show's load-time estimate is far inside the frame budget: written with the
// project's own writer and read back as the player reads it, its track's worst frame (every
// node active then, the scenes they show included) asks for under a tenth of each part of
// the budget, so that shows several times as rich still load. The share of each part is
// printed.
#include "Rend/GLTest.h"

#include "show/SampleShow.h"
#include "show/ShowWriter.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/PPCFormat.h"
#include "Core/stream/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackBudget.h"
#include "EFX/track/TrackResource.h"
#include "Img/ImageLibrary.h"
#include "Math/MathRegistration.h"
#include "Math/Perlin.h"
#include "Rend/RendRegistration.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class SampleShowBudgetTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
        Rend::registerClasses();
        Math::Perlin::instance()->init(0);
    }

    void TearDown() override
    {
        destroyLibraries();
        Math::Perlin::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    static void destroyLibraries()
    {
        RendTest::glRenderer().unbindAllTextures();
        SG::SceneLibrary::destroyInstance();
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
    }
};

TEST_F(SampleShowBudgetTest, WorstFrameIsUnderATenthOfEveryPart)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("sample-show-budget-" + std::to_string(getpid()) + ".ppc");
    {
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, {});
        writer.save(file.string());
    }
    destroyLibraries(); // what the writer left in them
    Rend::TextureLibrary::instance().init();
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->load(file.string()); // the read checks the track against the whole budget
    std::filesystem::remove(file);
    const auto resource = Core::refCast<EFX::TrackResource>(container->find("track.efx"));
    ASSERT_TRUE(resource && resource->getTrack());
    const Core::Ref<EFX::Track> track = resource->getTrack();
    track->initTree(); // as the player does once everything is read

    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track);
    struct Part {
        const char* name;
        double used, budget;
    };
    const Part parts[] = {
        {"triangles", worst.triangles, Core::FrameBudget::triangles()},
        {"draws", worst.draws, Core::FrameBudget::draws()},
        {"vertices", worst.vertices, Core::FrameBudget::vertices()},
        {"updates", worst.updates, Core::FrameBudget::updates()},
        {"bytes", worst.bytes, Core::FrameBudget::bytes()},
        {"fill", worst.fill, Core::FrameBudget::fill()},
    };
    for (const Part& part : parts) {
        std::printf("sample show %-9s %14.1f of %14.1f (%5.2f %%)\n", part.name, part.used, part.budget,
                    100 * part.used / part.budget);
        EXPECT_LE(part.used, part.budget / 10) << part.name;
    }
}

} // namespace
