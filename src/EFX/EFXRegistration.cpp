#include "EFX/EFXRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "EFX/BitmapExplosionEffect.h"
#include "EFX/BlendEffect.h"
#include "EFX/BlocksEffect.h"
#include "EFX/BlurEffect.h"
#include "EFX/BoxBlurEffect.h"
#include "EFX/CopyTextureEffect.h"
#include "EFX/CreationQuadsEffect.h"
#include "EFX/CreationRaysEffect.h"
#include "EFX/DeformerEffect.h"
#include "EFX/DiffusionEffect.h"
#include "EFX/DisplacementEffect.h"
#include "EFX/DissolveEffect.h"
#include "EFX/DistortEffect.h"
#include "EFX/DitherEffect.h"
#include "EFX/FilterEffect.h"
#include "EFX/GlowEffect.h"
#include "EFX/ImageEffect.h"
#include "EFX/KnifeExplosionEffect.h"
#include "EFX/NoiseEffect.h"
#include "EFX/RadialBlurEffect.h"
#include "EFX/RenderTargetEffect.h"
#include "EFX/SceneEffect.h"
#include "EFX/Sequence.h"
#include "EFX/SpiralBlurEffect.h"
#include "EFX/SplineBrushEffect.h"
#include "EFX/TentacleEffect.h"
#include "EFX/TextEffect.h"
#include "EFX/TextureProgramEffect.h"
#include "EFX/Track.h"
#include "EFX/TrackResource.h"
#include "EFX/TunnelEffect.h"

namespace EFX {

void registerClasses()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass<Track>("Track");
    registry.registerClass<Sequence>("Sequence");
    registry.registerClass<ImageEffect>("ImageEffect");
    registry.registerClass<TextEffect>("TextEffect");
    registry.registerClass<RenderTargetEffect>("RenderTargetEffect");
    registry.registerClass<BoxBlurEffect>("BoxBlurEffect");
    registry.registerClass<CopyTextureEffect>("CopyTextureEffect");
    registry.registerClass<RadialBlurEffect>("RadialBlurEffect");
    registry.registerClass<SpiralBlurEffect>("SpiralBlurEffect");
    registry.registerClass<DiffusionEffect>("DiffusionEffect");
    registry.registerClass<CreationRaysEffect>("CreationRaysEffect");
    registry.registerClass<CreationQuadsEffect>("CreationQuadsEffect");
    registry.registerClass<BlocksEffect>("BlocksEffect");
    registry.registerClass<DistortEffect>("DistortEffect");
    registry.registerClass<BitmapExplosionEffect>("BitmapExplosionEffect");
    registry.registerClass<KnifeExplosionEffect>("KnifeExplosionEffect");
    registry.registerClass<SplineBrushEffect>("SplineBrushEffect");
    registry.registerClass<DeformerEffect>("DeformerEffect");
    registry.registerClass<TunnelEffect>("TunnelEffect");
    registry.registerClass<SceneEffect>("SceneEffect");
    registry.registerClass<TrackResource>("TrackResource");
    registry.registerClass<TentacleEffect>("TentacleEffect");
    registry.registerClass<BlurEffect>("BlurEffect");
    registry.registerClass<GlowEffect>("GlowEffect");
    registry.registerClass<DisplacementEffect>("DisplacementEffect");
    registry.registerClass<TonemappingEffect>("TonemappingEffect");
    registry.registerClass<PixelateEffect>("PixelateEffect");
    registry.registerClass<PosterizeEffect>("PosterizeEffect");
    registry.registerClass<FilterEffect>("FilterEffect");
    registry.registerClass<BlendEffect>("BlendEffect");
    registry.registerClass<NoiseEffect>("NoiseEffect");
    registry.registerClass<DitherEffect>("DitherEffect");
    registry.registerClass<DissolveEffect>("DissolveEffect");
}

} // namespace EFX
