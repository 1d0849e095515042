// ProceduralFixture: what the procedural-effect tests share: parameter setters by key, a
// small image texture in the texture library (no GL needed until it is bound), a function
// of time for parameters that should change after init, and effects made by class.
#pragma once

#include "Core/variables/Function.h"
#include "EFX/track/Effect.h"
#include "EFX/EffectTestHelpers.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <functional>
#include <string>

namespace ProceduralTest {

using namespace EffectTesting;

// Adds `slope * time` to whatever it animates: a parameter that differs after time 0.
class GrowingFunction : public Core::Function {
public:
    explicit GrowingFunction(float slope) : slope_(slope) {}
    float evaluate(float time) override { return slope_ * time; }

private:
    float slope_;
};

// An RGBA image texture named `name` (row 0 at the top), nearest filtering, in the library.
inline Core::Ref<Rend::TextureImage> addTexture(const std::string& name, int width, int height,
                                                const std::function<RGBA(int x, int y)>& texel)
{
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setFilter(0);
    texture->setImage(EffectTesting::rgbaImage(name, width, height, texel));
    Rend::TextureLibrary::instance().addTexture(texture);
    return texture;
}

// Texel (s, t) holds red s and green t: a picture that shows the texture coordinate.
inline Core::Ref<Rend::TextureImage> addCoordinateTexture(const std::string& name, int width, int height)
{
    return addTexture(name, width, height, [](int x, int y) { return RGBA{uint8_t(x), uint8_t(y), 0, 255}; });
}

template <class E>
Core::Ref<EFX::Effect> makeEffect()
{
    return Core::Ref<EFX::Effect>(new E);
}

} // namespace ProceduralTest
