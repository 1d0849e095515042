// PBufferTexture: a texture that stands for the colour buffer of a named render target, so
// that the target's picture is found by name in the texture library. Reading one asks the
// renderer to make the target. Stream form after the filter: target name, width, height
// (int32s) and the mip-map flag (byte); empty name and zeros without a target.
#pragma once

#include "Core/Ref.h"
#include "Rend/textures/PBuffer.h"
#include "Rend/textures/Texture.h"

namespace Rend {

class PBufferTexture : public Texture {
public:
    PBufferTexture();

    // Makes the render target through the renderer (when there is one and the name is not
    // empty); throws std::runtime_error when the renderer cannot make it, and, with or
    // without a renderer, when the show's memory account refuses the target's memory.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    bool hasName(const std::string& name) const override { return buffer_ && name == buffer_->getName(); }
    void bind() override;   // the target's colour buffer, with the flipped texture matrix
    void unbind() override;
    void create() override {}
    void release() override {}
    const std::string& getName() const override; // the target's name; empty without target

    virtual void setBuffer(const Core::Ref<PBuffer>& buffer) { buffer_ = buffer; }
    Core::Ref<PBuffer> getBuffer() const { return buffer_; }

private:
    Core::Ref<PBuffer> buffer_;
    Core::MemoryBudget::Reservation unmade_; // the target's memory, read without a renderer
};

using PBufferTextureCreator = Core::CreatorOf<PBufferTexture>;

} // namespace Rend
