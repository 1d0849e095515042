/*
 * Works out what a render target holds in bytes and reserves that amount under a label naming the
 * target.
 */
#include "Rend/textures/PBuffer.h"

#include "Rend/textures/Texture.h"

namespace Rend {

double PBuffer::memoryBytes(int32_t width, int32_t height, bool mipmap)
{
    if (width < 1 || height < 1)
        return 0;
    // The last term is the depth-stencil buffer at 4 bytes a pixel: 1024 x 1024 adds 4194304 bytes
    // to the colour's share.
    return heldBytes(width, height, 1, mipmap) + double(width) * double(height) * 4;
}

Core::MemoryBudget::Reservation PBuffer::reserveMemory(const std::string& name, int32_t width, int32_t height,
                                                       bool mipmap)
{
    Core::MemoryBudget::Reservation memory;
    memory.reserve(memoryBytes(width, height, mipmap),
                   "render target '" + name + "' " + std::to_string(width) + " x " + std::to_string(height));
    return memory;
}

} // namespace Rend
