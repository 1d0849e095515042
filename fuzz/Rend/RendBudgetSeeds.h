// RendBudgetSeeds: renderer resources just past the frame budget's limits, which read
// with the budget's error: a render target one row over the memory budget (failing also
// without a renderer), and a shader one state over the limit a shader may hold.
#pragma once

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "FuzzSeeds.h"
#include "Rend/SizedTarget.h" // from tests/
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/states/FogState.h"
#include "Rend/textures/TextureLibrary.h"

#include <sstream>
#include <string>

namespace RendBudgetSeeds {

inline std::string rendResourceFrame()
{
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, Rend::makeRendResource());
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    return out.str();
}

// "rend_resource-target-over-budget" and "rend_resource-shader-over-limit", read as objects
// after the selector byte `objects`.
inline void write(const std::string& folder, char objects)
{
    // 8192 pixels a row of colour and depth-stencil, one row more than the memory budget holds.
    const int rows = int(Core::MemoryBudget::bytes() / (8192.0 * 8)) + 1;
    Rend::TextureLibrary::instance().addTexture(RendTest::targetTexture("over budget", 8192, rows));
    FuzzSeeds::writeSeed(folder, "rend_resource-target-over-budget", objects, rendResourceFrame());

    Core::Ref<Rend::Shader> shader(new Rend::Shader("over limit"));
    for (uint32_t i = 0; i <= Rend::Shader::kMaxStates; ++i)
        shader->addState(Core::Ref<Rend::State>(new Rend::FogState));
    Rend::ShaderLibrary::instance().addShader(shader);
    FuzzSeeds::writeSeed(folder, "rend_resource-shader-over-limit", objects, rendResourceFrame());
}

} // namespace RendBudgetSeeds
