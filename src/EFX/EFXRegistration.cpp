#include "EFX/EFXRegistration.h"

#include "Core/ClassRegistry.h"
#include "EFX/BitmapExplosionEffect.h"
#include "EFX/BlocksEffect.h"
#include "EFX/BoxBlurEffect.h"
#include "EFX/CopyTextureEffect.h"
#include "EFX/CreationQuadsEffect.h"
#include "EFX/CreationRaysEffect.h"
#include "EFX/DeformerEffect.h"
#include "EFX/DiffusionEffect.h"
#include "EFX/DistortEffect.h"
#include "EFX/ImageEffect.h"
#include "EFX/KnifeExplosionEffect.h"
#include "EFX/RenderTargetEffect.h"
#include "EFX/SceneEffect.h"
#include "EFX/Sequence.h"
#include "EFX/SplineBrushEffect.h"
#include "EFX/TentacleEffect.h"
#include "EFX/TextEffect.h"
#include "EFX/Track.h"
#include "EFX/TrackResource.h"
#include "EFX/TunnelEffect.h"

namespace EFX {

void registerClasses()
{
    // The image effects (ImageEffect, TextEffect, RenderTargetEffect, BoxBlurEffect,
    // CopyTextureEffect, RadialBlurEffect, SpiralBlurEffect, BlurEffect, GlowEffect,
    // DisplacementEffect, TonemappingEffect, PixelateEffect, PosterizeEffect, FilterEffect,
    // BlendEffect, NoiseEffect, DitherEffect, DissolveEffect) join this list, in their
    // places, as they are built.
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass<Track>("Track");
    registry.registerClass<Sequence>("Sequence");
    registry.registerClass<ImageEffect>("ImageEffect");
    registry.registerClass<TextEffect>("TextEffect");
    registry.registerClass<RenderTargetEffect>("RenderTargetEffect");
    registry.registerClass<BoxBlurEffect>("BoxBlurEffect");
    registry.registerClass<CopyTextureEffect>("CopyTextureEffect");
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
}

} // namespace EFX
