// IndexBatch: the triangles of one material as 32-bit vertex indices, drawn with one
// glDrawElements between its shader's begin and end, from the arrays the caller has bound.
// The indices live in the batch's own array, or (flag bit 0) in the bound element-array
// buffer at the buffer offset. Move-only: it owns its array.
#pragma once

#include "Core/Ref.h"
#include "Rend/programs/Shader.h"

#include <cstdint>
#include <memory>

namespace Rend {

class Renderer;

class IndexBatch {
public:
    static constexpr uint16_t kInElementBuffer = 0x1; // flag: draw from the bound element buffer
    static constexpr uint32_t kMaxCapacity = (1u << 30) - 1; // reserve above this throws std::bad_alloc
    static constexpr uint32_t kFirstCapacity = 16; // add on an empty batch grows to this

    IndexBatch() = default;
    explicit IndexBatch(uint32_t slots) { reserve(slots); }
    IndexBatch(IndexBatch&&) = default;
    IndexBatch& operator=(IndexBatch&&) = default;

    // Grows the array to n slots, keeping the indices in use; never shrinks. Throws
    // std::bad_alloc above kMaxCapacity, leaving the batch as it was.
    void reserve(uint32_t n);
    // Appends, doubling the capacity when full; returns the position used.
    uint32_t add(uint32_t index);
    uint32_t getIndex(uint32_t position) const { return indices[position]; } // position < count
    uint32_t* getIndices() { return indices.get(); }
    const uint32_t* getIndices() const { return indices.get(); }
    uint32_t getCapacity() const { return capacity; }
    uint32_t getCount() const { return count; }
    void setCount(uint32_t n) { count = n < capacity ? n : capacity; }

    void setShader(const Core::Ref<Shader>& newShader) { shader = newShader; }
    const Core::Ref<Shader>& getShader() const { return shader; }
    void setFlags(uint16_t newFlags) { flags = newFlags; }
    uint16_t getFlags() const { return flags; }
    void setBufferOffset(uint32_t bytes) { bufferOffset = bytes; }
    uint32_t getBufferOffset() const { return bufferOffset; }

    // Shader begin, the triangles, shader end. Without a shader the triangles are drawn in
    // whatever state is current.
    void draw(Renderer& renderer) const;

private:
    Core::Ref<Shader> shader;
    uint16_t flags = 0;
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t bufferOffset = 0;
    std::unique_ptr<uint32_t[]> indices;
};

} // namespace Rend
