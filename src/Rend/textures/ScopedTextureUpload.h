// ScopedTextureUpload: what making a texture changes, put back when the scope ends: the
// active unit's binding of one target, whether that target is enabled there, and the
// pixel-unpack alignment. Reads them with glGet when made, so it belongs around a texture's
// creation, not in a frame's binds. Does not change the active unit.
#pragma once

#include <cstdint>

namespace Rend {

class ScopedTextureUpload {
public:
    explicit ScopedTextureUpload(uint32_t target); // GL_TEXTURE_1D, _2D, _3D or _CUBE_MAP
    ~ScopedTextureUpload();
    ScopedTextureUpload(const ScopedTextureUpload&) = delete;
    ScopedTextureUpload& operator=(const ScopedTextureUpload&) = delete;

private:
    uint32_t target_;
    int32_t boundTexture_ = 0;
    int32_t unpackAlignment_ = 4;
    bool enabled_ = false;
};

} // namespace Rend
