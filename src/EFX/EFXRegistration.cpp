/*
 * Ties class names to C++ types in one constant table and hands them to the class registry.
 * registerClasses walks the table and calls each row's function, which registers that row's type
 * under that row's name. classNames walks the same table, so the names it reports cannot drift
 * from the ones registered. Adding a class therefore takes one new row and the header that
 * declares the type.
 */
#include "EFX/EFXRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/post/BlurEffect.h"
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/image/CopyTextureEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/image/DissolveEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/GlowEffect.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/image/NoiseEffect.h"
#include "EFX/post/RadialBlurEffect.h"
#include "EFX/image/RenderTargetEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/post/SpiralBlurEffect.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/image/TextEffect.h"
#include "EFX/post/TextureProgramEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "EFX/procedural/TunnelEffect.h"

namespace EFX {

namespace {

// Turns a type into an ordinary function: every instantiation has the same signature, so pointers
// to them fit in one array although registerClass needs its type at compile time.
template <class T>
void add(Core::ClassRegistry& registry, const char* name)
{
    registry.registerClass<T>(name);
}

// One row of the table. The name points to a string literal, which lives as long as the program,
// so nothing has to be freed.
struct Entry {
    const char* name;
    void (*add)(Core::ClassRegistry&, const char*);
};

// Nothing checks that a name matches the type beside it; the row {"Track", &add<Track>} ends up as
// registerClass<Track>("Track"), and a mismatched row would compile just as well. The rows hold
// only literals and function addresses, so the table is ready before any dynamic initialisation
// runs.
const Entry kClasses[] = {
    {"Track", &add<Track>},
    {"Sequence", &add<Sequence>},
    {"ImageEffect", &add<ImageEffect>},
    {"TextEffect", &add<TextEffect>},
    {"RenderTargetEffect", &add<RenderTargetEffect>},
    {"BoxBlurEffect", &add<BoxBlurEffect>},
    {"CopyTextureEffect", &add<CopyTextureEffect>},
    {"RadialBlurEffect", &add<RadialBlurEffect>},
    {"SpiralBlurEffect", &add<SpiralBlurEffect>},
    {"DiffusionEffect", &add<DiffusionEffect>},
    {"CreationRaysEffect", &add<CreationRaysEffect>},
    {"CreationQuadsEffect", &add<CreationQuadsEffect>},
    {"BlocksEffect", &add<BlocksEffect>},
    {"DistortEffect", &add<DistortEffect>},
    {"BitmapExplosionEffect", &add<BitmapExplosionEffect>},
    {"KnifeExplosionEffect", &add<KnifeExplosionEffect>},
    {"SplineBrushEffect", &add<SplineBrushEffect>},
    {"DeformerEffect", &add<DeformerEffect>},
    {"TunnelEffect", &add<TunnelEffect>},
    {"SceneEffect", &add<SceneEffect>},
    {"TrackResource", &add<TrackResource>},
    {"TentacleEffect", &add<TentacleEffect>},
    {"BlurEffect", &add<BlurEffect>},
    {"GlowEffect", &add<GlowEffect>},
    {"DisplacementEffect", &add<DisplacementEffect>},
    {"TonemappingEffect", &add<TonemappingEffect>},
    {"PixelateEffect", &add<PixelateEffect>},
    {"PosterizeEffect", &add<PosterizeEffect>},
    {"FilterEffect", &add<FilterEffect>},
    {"BlendEffect", &add<BlendEffect>},
    {"NoiseEffect", &add<NoiseEffect>},
    {"DitherEffect", &add<DitherEffect>},
    {"DissolveEffect", &add<DissolveEffect>},
};

} // namespace

void registerClasses()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    for (const Entry& entry : kClasses)
        entry.add(registry, entry.name);
}

// Builds a new vector on each call, with the names copied into strings, so a caller may sort or
// change its result freely.
std::vector<std::string> classNames()
{
    std::vector<std::string> names;
    for (const Entry& entry : kClasses)
        names.push_back(entry.name);
    return names;
}

} // namespace EFX
