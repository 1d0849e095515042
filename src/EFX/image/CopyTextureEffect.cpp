#include "EFX/image/CopyTextureEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/draw/ScreenPlacement.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

// Truncates toward zero like a plain conversion, but NaN gives 0 and far-off values stop
// at +-2^27 pixels, so the conversion and the sums after it stay defined.
int32_t truncateToPixels(float v)
{
    constexpr float kLimit = 134217728.0f;
    if (std::isnan(v))
        return 0;
    return int32_t(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

} // namespace

CopyTextureEffect::CopyTextureEffect()
{
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void CopyTextureEffect::init()
{
    Core::StringValue name;
    evaluate("Destination", 0.0f, &name);
    destination_ = Rend::TextureLibrary::instance().findTexture(name.getValue());
}

void CopyTextureEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer)
        return; // a headless walk of the track
    auto* destination = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!destination)
        return;
    const int32_t width = destination->getWidth(), height = destination->getHeight();
    if (width <= 0 || height <= 0)
        return; // nothing to fill (and the texture could not be made)

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint top = viewport[1] + viewport[3];
    const float scaleX = float(viewport[2]) / kScreenWidth, scaleY = float(viewport[3]) / kScreenHeight;
    Core::Vector2Value position;
    evaluate("Position", timeSec, &position);

    // Centre on the position in window pixels; window rows count upward from the bottom.
    const int32_t x = truncateToPixels(position.getValue().x * scaleX) + viewport[0] - width / 2;
    const int32_t y = top - truncateToPixels(position.getValue().y * scaleY) - height / 2;
    destination->copySubImage(0, 0, x, y, width, height);
}

Core::FrameCost CopyTextureEffect::frameCost(SharedCosts&) const
{
    Core::FrameCost cost;
    cost.fill = EffectCost::textureViews(destination_.get()); // the area the copy reads
    cost.draws = cost.fill > 0 ? 1 : 0;
    return cost;
}

} // namespace EFX
