#include "Rend/RendRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "Rend/AlphaState.h"
#include "Rend/BlendState.h"
#include "Rend/CullState.h"
#include "Rend/DepthTexture.h"
#include "Rend/DitherState.h"
#include "Rend/FogState.h"
#include "Rend/FontResource.h"
#include "Rend/GLSLResource.h"
#include "Rend/InternalTexture.h"
#include "Rend/LogicOpState.h"
#include "Rend/MaterialState.h"
#include "Rend/PBufferTexture.h"
#include "Rend/PolygonState.h"
#include "Rend/ProgramState.h"
#include "Rend/RendResource.h"
#include "Rend/Shader.h"
#include "Rend/StencilState.h"
#include "Rend/TextureEnv.h"
#include "Rend/TextureImage.h"
#include "Rend/TextureState.h"
#include "Rend/ZBufferState.h"

namespace Rend {

void registerClasses()
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerClass<AlphaState>("AlphaState");
    registry.registerClass<BlendState>("BlendState");
    registry.registerClass<CullState>("CullState");
    registry.registerClass<DitherState>("DitherState");
    registry.registerClass<FogState>("FogState");
    registry.registerClass<LogicOpState>("LogicOpState");
    registry.registerClass<MaterialState>("MaterialState");
    registry.registerClass<PolygonState>("PolygonState");
    registry.registerClass<ProgramState>("ProgramState");
    registry.registerClass<StencilState>("StencilState");
    registry.registerClass<TextureState>("TextureState");
    registry.registerClass<ZBufferState>("ZBufferState");
    registry.registerClass<Shader>("Shader");
    registry.registerClass<TextureEnv>("TextureEnv");
    registry.registerClass<DepthTexture>("DepthTexture");
    registry.registerClass<TextureImage>("TextureImage");
    registry.registerClass<RendResource>("RendResource");
    registry.registerClass<FontResource>("FontResource");
    registry.registerClass<GLSLResource>("GLSLResource");
    registry.registerClass<PBufferTexture>("PBufferTexture");
    registry.registerClass<InternalTexture>("InternalTexture");
}

} // namespace Rend
