// TextureState: one texture on one texture unit with its environment. Fields in stream
// order: sampler name (selects the unit while a GLSL program is bound), unit (used
// otherwise), the texture (streamed as its name, found in the texture library while
// reading; null when no texture answers to it) and the environment (a framed TextureEnv).
// Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Rend/states/State.h"
#include "Rend/textures/Texture.h"
#include "Rend/states/TextureEnv.h"

#include <string>

namespace Rend {

class TextureState : public State {
public:
    TextureState() : State(Texture), env(new TextureEnv) {}

    // Throws std::runtime_error when the environment's place holds no TextureEnv.
    void read(std::istream& in) override;
    void write(std::ostream& out) override; // an empty name without a texture

    const std::string& getSamplerName() const { return samplerName; }
    void setSamplerName(const std::string& name) { samplerName = name; }
    int32_t getUnit() const { return unit; }
    void setUnit(int32_t index) { unit = index; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture; }
    void setTexture(const Core::Ref<Rend::Texture>& newTexture) { texture = newTexture; }
    const Core::Ref<TextureEnv>& getTextureEnv() const { return env; }
    void setTextureEnv(const Core::Ref<TextureEnv>& newEnv); // null gives a default environment

private:
    std::string samplerName;
    int32_t unit = 0;
    Core::Ref<Rend::Texture> texture;
    Core::Ref<TextureEnv> env; // never null
};

using TextureStateCreator = Core::CreatorOf<TextureState>;

} // namespace Rend
