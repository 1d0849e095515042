// Feeds arbitrary bytes to the track reader: as a whole container holding "track.efx",
// and as a bare track resource frame. Every track that reads is then initialised again,
// walked at a few times, edited in time and written back. Any exception other than
// std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/EFXRegistration.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/TrackFixture.h" // from tests/: the sample track our writer makes
#include "FuzzSeeds.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Math/MathRegistration.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "TrackBudgetSeeds.h"

#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

void exercise(const Core::Ref<EFX::Track>& track)
{
    if (!track)
        return;
    track->initTree();
    const EFX::TimeInterval show = track->getTimeInterval();
    for (float t : {show.getStart(), (show.getStart() + show.getEnd()) / 2, show.getEnd(), 22.5f,
                    std::numeric_limits<float>::quiet_NaN()}) {
        track->updateTree(t);
        track->renderTree(nullptr, t);
    }
    track->scaleTime(1.5f);
    track->shiftTime(-2);
    track->sortChildren();
    std::ostringstream out;
    track->write(out);
}

// The 4 x 4 image texture the seed's effects name ("stone"), so inits that need a texture
// build their geometry from the mutated values. It is never bound: nothing draws.
void addStoneTexture()
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(4, 4, Img::RGBA);
    image->setName("stone");
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(texture);
}

// The sample track with every procedural effect on the stone, inside [20, 40]; the
// deformer plans that many deformations a second.
Core::Ref<EFX::Track> seedTrack(float deformerSegments = 16)
{
    Core::Ref<EFX::Track> track = TrackFixture::makeSampleTrack();
    auto procedural = TrackFixture::node<EFX::Sequence>("procedural", 20, 40);
    auto deformer = TrackFixture::node<EFX::DeformerEffect>("deformer", 20, 22);
    TrackFixture::parameter<Core::FloatVariable>(*deformer, "Segments")->setValue(deformerSegments);
    const Core::Ref<EFX::Effect> effects[] = {
        TrackFixture::node<EFX::CreationRaysEffect>("rays", 20, 40),
        TrackFixture::node<EFX::CreationQuadsEffect>("quads", 20, 40),
        TrackFixture::node<EFX::KnifeExplosionEffect>("knife", 20, 40),
        TrackFixture::node<EFX::BlocksEffect>("blocks", 20, 40),
        TrackFixture::node<EFX::DistortEffect>("distort", 20, 40),
        TrackFixture::node<EFX::BitmapExplosionEffect>("bitmap explosion", 20, 40),
        deformer,
        TrackFixture::node<EFX::TentacleEffect>("tentacle", 20, 40),
        TrackFixture::node<EFX::SplineBrushEffect>("brush", 20, 40),
    };
    for (const Core::Ref<EFX::Effect>& effect : effects) {
        for (const char* key : {"Particle", "Brush"}) // the second texture some effects need
            if (effect->findVariable(key))
                TrackFixture::parameter<Core::StringVariable>(*effect, key)->setValue("stone");
        TrackFixture::parameter<Core::StringVariable>(*effect, "Texture")->setValue("stone");
        procedural->addChild(effect);
    }
    track->addChild(procedural);
    return track;
}

std::string resourceFrame(const std::string& containerBytes)
{
    // The container's only entry starts after "PPFS", version, flags and the count.
    return containerBytes.substr(10);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    EFX::registerClasses();
    addStoneTexture();
    TrackBudgetSeeds::prepare(std::getenv("FUZZ_WRITE_SEEDS"));
    if (const char* dir = std::getenv("FUZZ_WRITE_SEEDS")) {
        const std::string container = TrackFixture::containerBytes(seedTrack());
        FuzzSeeds::writeSeed(dir, "container", '\0', container);
        FuzzSeeds::writeSeed(dir, "resource", '\1', resourceFrame(container));
        // The track's counts and lengths near its start, each at its largest.
        FuzzSeeds::writeLargestFieldSeeds(dir, "resource", '\1', resourceFrame(container), 0, 160);
        // The deformer's plan at its limits (2^24 segments a second, over 2 s).
        FuzzSeeds::writeSeed(dir, "container-deformer-segments", '\0', TrackFixture::containerBytes(seedTrack(16777216.0f)));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        if (data[0] % 2 == 0) {
            exercise(TrackFixture::readTrack(in.str()));
        } else {
            Core::Ref<EFX::TrackResource> resource = Core::readObject<EFX::TrackResource>(in);
            exercise(resource->getTrack());
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
