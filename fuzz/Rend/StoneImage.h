// StoneImage: puts the small picture "stone.png" into the image library, so that image
// textures in the Rend fuzzers' inputs and seeds have an image to find. Loads no file.
#pragma once

#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"

inline void addStoneImage()
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(4, 4, Img::RGB);
    image->setName("stone.png");
    Img::ImageLibrary::instance().addImage(image);
}
