/*
 * Fills the shared class registry with the renderer's concrete types, each tied to a string key.
 * The template argument picks the type, and the string is what the registry knows it by. The
 * includes bring in the full class definitions for those template arguments, while the header
 * declares just the one function, so a caller at start-up depends on none of them.
 */
#include "Rend/RendRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/AlphaState.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/states/DitherState.h"
#include "Rend/states/FogState.h"
#include "Rend/fonts/FontResource.h"
#include "Rend/programs/GLSLResource.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/states/LogicOpState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/states/PolygonState.h"
#include "Rend/states/ProgramState.h"
#include "Rend/resource/RendResource.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/StencilState.h"
#include "Rend/states/TextureEnv.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/states/TextureState.h"
#include "Rend/states/ZBufferState.h"

namespace Rend {

void registerClasses()
{
    // Held by reference, so that the entries land in the shared registry and not in a local copy.
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    // The key is a separate literal: renaming a C++ class leaves it unchanged, while editing the
    // string changes the name the class is registered under.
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
