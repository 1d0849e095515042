#include "Rend/textures/PBuffer.h"

#include "Core/budget/FrameBudget.h"

namespace Rend {

double PBuffer::memoryBytes(int32_t width, int32_t height, bool mipmap)
{
    if (width < 1 || height < 1)
        return 0;
    return double(width) * double(height) * ((mipmap ? 4.0 * 4 / 3 : 4.0) + 4.0);
}

void PBuffer::checkMemory(const std::string& name, int32_t width, int32_t height, bool mipmap,
                          const std::vector<Core::Ref<PBuffer>>& held)
{
    Core::FrameCost cost;
    cost.bytes = memoryBytes(width, height, mipmap);
    for (const Core::Ref<PBuffer>& target : held)
        cost.bytes += memoryBytes(target->getWidth(), target->getHeight(), target->hasMipmaps());
    Core::FrameBudget::check(cost, "render target '" + name + "'" +
                                       (held.empty() ? "" : " with the " + std::to_string(held.size()) +
                                                                " made before it"));
}

} // namespace Rend
