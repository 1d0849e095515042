/*
 * Grows an index array on demand and draws the indices in use as triangles with one call.
 */
#include "Rend/IndexBatch.h"

#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <new>

namespace Rend {

void IndexBatch::reserve(uint32_t n)
{
    if (n <= capacity)
        return;
    if (n > kMaxCapacity)
        throw std::bad_alloc();
    std::unique_ptr<uint32_t[]> grown(new uint32_t[n]);
    std::copy(indices.get(), indices.get() + count, grown.get());
    indices = std::move(grown);
    capacity = n;
}

uint32_t IndexBatch::add(uint32_t index)
{
    // Capacities run 16, 32, 64 up to 2^29; the next doubling, 2^30, is above kMaxCapacity, so
    // reserve() throws and count is unchanged.
    if (count >= capacity)
        reserve(capacity == 0 ? kFirstCapacity : capacity * 2); // capacity <= kMaxCapacity: no overflow
    indices[count] = index;
    return count++;
}

void IndexBatch::draw(Renderer& renderer) const
{
    if (shader)
        shader->begin(renderer);
    // With an element buffer GL takes this pointer as a byte offset, so 0 is valid there and the
    // null test applies only to the batch's own array.
    const void* source = (flags & kInElementBuffer) ? reinterpret_cast<const void*>(static_cast<uintptr_t>(bufferOffset))
                                                     : static_cast<const void*>(indices.get());
    if (count > 0 && (source || (flags & kInElementBuffer)))
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, source);
    if (shader)
        shader->end(renderer);
}

} // namespace Rend
