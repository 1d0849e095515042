// ImageCubeMap: six Image2D faces of one size, shared by reference. Slots: 0 = +X, 1 = -X,
// 2 = +Y, 3 = -Y, 4 = +Z, 5 = -Z. The cube's format is its first face's (or setSize's).
#pragma once

#include "Core/Ref.h"
#include "Img/Image.h"

#include <array>

namespace Img {

class ImageCubeMap : public Image {
public:
    static constexpr int faceCount = 6;

    void setSize(int32_t width, int32_t height, int32_t format);

    // Accepts only an exact Image2D of the cube's size; the first face sets the size when
    // the cube has none. Throws std::runtime_error otherwise, keeping the earlier faces.
    void setFace(int index, const Core::Ref<Image>& face);
    Core::Ref<Image> getFace(int index) const; // null for an empty slot or a bad index

    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::array<Core::Ref<Image>, faceCount> faces_;
};

} // namespace Img
