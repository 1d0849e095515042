#include "Rend/RendRegistration.h"

#include "Core/ClassRegistry.h"
#include "Rend/AlphaState.h"
#include "Rend/BlendState.h"
#include "Rend/CullState.h"
#include "Rend/DitherState.h"
#include "Rend/FogState.h"
#include "Rend/LogicOpState.h"
#include "Rend/MaterialState.h"
#include "Rend/PolygonState.h"
#include "Rend/Shader.h"
#include "Rend/StencilState.h"
#include "Rend/TextureEnv.h"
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
    registry.registerClass<StencilState>("StencilState");
    registry.registerClass<ZBufferState>("ZBufferState");
    registry.registerClass<Shader>("Shader");
    registry.registerClass<TextureEnv>("TextureEnv");
}

} // namespace Rend
