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
