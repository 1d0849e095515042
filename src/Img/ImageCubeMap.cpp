/*
 * Collects cube faces one at a time and admits only images that agree in size. The pixel format is
 * not compared here, so faces may differ in it until a caller checks.
 */
#include "Img/ImageCubeMap.h"

#include "Img/Image2D.h"

#include <stdexcept>
#include <typeinfo>

namespace Img {

void ImageCubeMap::setSize(int32_t width, int32_t height, int32_t format)
{
    width_ = width;
    height_ = height;
    setFormat(format);
}

void ImageCubeMap::setFace(int index, const Core::Ref<Image>& face)
{
    if (index < 0 || index >= faceCount)
        throw std::runtime_error("CubeMap face index " + std::to_string(index) + " out of range");
    const Image* candidate = face.get();
    // The dynamic type is what makes the static_cast below valid; null is tested first because
    // typeid would throw on it.
    if (!candidate || typeid(*candidate) != typeid(Image2D))
        throw std::runtime_error("CubeMap can only use 2D images");
    const auto& side = static_cast<const Image2D&>(*candidate);
    if (width_ == 0 || height_ == 0)
        setSize(side.getWidth(), side.getHeight(), side.getFormat());
    if (side.getWidth() != width_ || side.getHeight() != height_)
        throw std::runtime_error("CubeMap sides must have same size");
    faces_[index] = face;
}

Core::Ref<Image> ImageCubeMap::getFace(int index) const
{
    if (index < 0 || index >= faceCount)
        return nullptr;
    return faces_[index];
}

} // namespace Img
