// Feeds arbitrary bytes through the image library to the PNG, JPEG and DDS loaders and to
// the cube-map text reader. Input: one byte choosing the reader and the image kind, one
// byte choosing the requested pixel format, then the file.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "Core/stream/ClassRegistry.h"
#include "DDSWriter.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "JPEGWriter.h"
#include "PNGWriter.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Indexed by the reader number, which is data[0] % readerCount, so a new entry needs readerCount
// raised with it.
const char* const fileNames[] = {"fuzz.png", "fuzz.jpg", "fuzz.dds", "fuzz.cube"};
constexpr int readerCount = 4;
constexpr int kindCount = 3;
const char* const faceNames[] = {"a", "b", "c", "d", "e", "f", "row", "odd"};

// Touches every byte an image claims, so a short array shows up under the sanitizer.
uint32_t touch(const uint8_t* data, uint64_t size)
{
    uint32_t sum = 0;
    for (uint64_t i = 0; i < size; ++i)
        sum += data[i];
    return sum;
}

// The size comes from the dimensions and format the image reports, not from its array, so the two
// are checked against each other. A cube map recurses into its faces, skipping null ones; an image
// of another class gives 0.
uint32_t touchImage(const Img::Image& image)
{
    const int32_t format = image.getFormat();
    if (auto* row = dynamic_cast<const Img::Image1D*>(&image))
        return touch(row->getData(), Img::getLevelSize(uint64_t(row->getWidth()), 1, format));
    if (auto* picture = dynamic_cast<const Img::Image2D*>(&image))
        return touch(picture->getData(), Img::getLevelSize(uint64_t(picture->getWidth()), uint64_t(picture->getHeight()), format));
    // Widened to 64 bits before multiplying, so large declared sides are not cut to 32 bits and
    // read as a small size.
    if (auto* volume = dynamic_cast<const Img::Image3D*>(&image))
        return touch(volume->getData(), Img::getLevelSize(uint64_t(volume->getWidth()), uint64_t(volume->getHeight()), format) *
                                            uint64_t(volume->getDepth()));
    uint32_t sum = 0;
    if (auto* cube = dynamic_cast<const Img::ImageCubeMap*>(&image))
        for (int i = 0; i < Img::ImageCubeMap::faceCount; ++i)
            if (const auto face = cube->getFace(i))
                sum += touchImage(*face);
    return sum;
}

// Inverse of the decoding in LLVMFuzzerTestOneInput. Reader 2 with kind 1 gives 2 + 4 * 1 = 6,
// read back as 6 % 4 = 2 and 6 / 4 = 1. The format is stored plus one, so -1 fits in a byte as 0.
std::vector<uint8_t> framed(int reader, int kind, int32_t format, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> input{uint8_t(reader + readerCount * kind), uint8_t(format + 1)};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

void writeSeeds(const std::string& folder)
{
    using namespace ImgTest;
    std::vector<std::vector<uint8_t>> seeds;
    for (auto [type, depth, interlaced] : {std::tuple{PNG_COLOR_TYPE_GRAY, 4, false}, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                                           {PNG_COLOR_TYPE_RGB, 16, false}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
                                           {PNG_COLOR_TYPE_PALETTE, 2, false}}) {
        // Seven pixels of 4 bits take 28 bits and of 2 bits 14, so those rows end inside a byte.
        PNGPicture picture = makePNGPicture(7, 5, type, depth, interlaced);
        if (type == PNG_COLOR_TYPE_PALETTE)
            picture.paletteAlpha = {0, 128, 255};
        seeds.push_back(framed(0, 1, Img::RGBA, encodePNG(picture)));
    }
    // Kind 0 asks for a 1D image from a picture three rows high.
    seeds.push_back(framed(0, 0, Img::LUMINANCE_ALPHA, encodePNG(makePNGPicture(9, 3, PNG_COLOR_TYPE_RGB, 8))));
    seeds.push_back(framed(1, 1, Img::RGB, encodeJPEG(makeJPEGPicture(16, 16, 3))));
    // Neither 17 nor 9 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly covered.
    seeds.push_back(framed(1, 1, Img::LUMINANCE, encodeJPEG(makeJPEGPicture(17, 9, 3, true))));
    seeds.push_back(framed(1, 0, Img::RGBA, encodeJPEG(makeJPEGPicture(8, 8, 1))));

    // DXT1 stores 8 bytes for each 4 x 4 block: 16 blocks for 16 x 16, 4 for 8 x 8, then one each
    // for 4 x 4, 2 x 2 and 1 x 1. The sum must match the five levels set below.
    DDSFile mipped = makeDDS(16, 16, "DXT1", 0, 128 + 32 + 8 + 8 + 8);
    mipped.mipCount = 5;
    DDSFile volume = makeDDS(4, 4, "", 8, 64);
    volume.depth = 4;
    volume.caps2 = ddsVolume;
    // DXT5 takes 16 bytes a block, and the 4 x 4 and 2 x 2 levels need one block each: 32 bytes a
    // face, six faces.
    DDSFile cube = makeDDS(4, 4, "DXT5", 0, 6 * 32);
    cube.mipCount = 2;
    cube.caps2 = ddsCubeMap;
    for (const DDSFile& file : {mipped, volume, cube, makeDDS(4, 1, "", 32, 16), makeDDS(3, 3, "", 24, 27)})
        seeds.push_back(framed(2, 1, Img::RGB, encodeDDS(file)));

    // Size fields at their largest: the PNG header's sides, a text chunk's and the image
    // data's lengths; the JPEG frame's sides; the DDS header's sides, depth and mip count.
    constexpr size_t ihdr = 8, idat = 33; // where the writer puts them
    const std::vector<uint8_t> png = encodePNG(makePNGPicture(9, 3, PNG_COLOR_TYPE_RGB, 8));
    // A chunk starts with a 4-byte length and a 4-byte type, so the width is 8 bytes in and the
    // height 12.
    for (size_t field : {ihdr + 8, ihdr + 12}) {
        std::vector<uint8_t> file = png;
        put32BE(file, field, 0x7FFFFFFF);
        // The checksum covers the changed sides; left stale, it would get the chunk rejected
        // before its sizes are used.
        fixChunkCRC(file, ihdr);
        seeds.push_back(framed(0, 1, Img::RGBA, file));
    }
    std::vector<uint8_t> longText = png;
    insertChunk(longText, idat, "tEXt", 0x7FFFFFFF, "Comment");
    seeds.push_back(framed(0, 1, Img::RGBA, longText));
    std::vector<uint8_t> longData = png;
    // A PNG chunk's checksum leaves out its length field, so nothing needs recomputing here.
    put32BE(longData, idat, 0x7FFFFFFF);
    seeds.push_back(framed(0, 1, Img::RGBA, longData));
    std::vector<uint8_t> jpeg = encodeJPEG(makeJPEGPicture(16, 16, 3));
    // The bound keeps the last byte patched, at + 8, inside the file. After the two marker bytes
    // come a 2-byte length and a 1-byte precision, so height and width fill at + 5 to at + 8.
    for (size_t at = 0; at + 8 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) { // start of frame: height, then width
            std::fill(jpeg.begin() + long(at) + 5, jpeg.begin() + long(at) + 9, uint8_t(0xFF));
            break;
        }
    seeds.push_back(framed(1, 1, Img::RGB, jpeg));
    DDSFile largest = makeDDS(4, 4, "", 32, 64);
    // Only the header grows; the pixel data stays at the 64 bytes of a 4 x 4 picture.
    largest.width = largest.height = largest.depth = largest.mipCount = 0xFFFFFFFF;
    largest.caps2 = ddsVolume;
    seeds.push_back(framed(2, 2, Img::RGBA, encodeDDS(largest)));

    // The quoted names are those of the six equal faces LLVMFuzzerInitialize puts in the library;
    // without them this seed could not find its faces.
    const std::string text = "posx (\"a\")\nnegx (\"b\")\nposy (\"c\")\nnegy (\"d\")\nposz (\"e\")\nnegz (\"f\")\n";
    seeds.push_back(framed(3, 0, Img::RGB, std::vector<uint8_t>(text.begin(), text.end())));

    // The selector bytes are already in front, hence the overload without a selector. Names follow
    // the position in the list, so a seed inserted earlier renames the later ones.
    for (size_t i = 0; i < seeds.size(); ++i)
        FuzzSeeds::writeSeed(folder, "seed-" + std::to_string(i), std::string(seeds[i].begin(), seeds[i].end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry::instance().registerCoreClasses();
    Img::ImageLibrary& library = Img::ImageLibrary::instance();
    // Faces the cube-map texts can name: six alike, a row and a picture of another size.
    for (const char* name : faceNames) {
        Core::Ref<Img::Image> image;
        if (std::string(name) == "row") {
            Core::Ref<Img::Image1D> row(new Img::Image1D());
            row->create(4, Img::RGB);
            image = row;
        } else {
            Core::Ref<Img::Image2D> face(new Img::Image2D());
            face->create(std::string(name) == "odd" ? 2 : 4, 4, Img::RGB);
            image = face;
        }
        image->setName(name);
        library.addImage(image);
    }
    FuzzSeeds::writeIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly two bytes is accepted and means an empty file.
    if (size < 2)
        return 0;
    const int reader = data[0] % readerCount;
    // Byte 9 gives reader 9 % 4 = 1 and kind 9 / 4 = 2, a JPEG asked for as a 3D image. Reader 3
    // ignores both kind and format.
    const int kind = (data[0] / readerCount) % kindCount;
    // Ranges from -1 to 254, so the loaders are also asked for values outside the named formats.
    const int32_t format = int32_t(data[1]) - 1;

    Core::Ref<Core::Resource> resource(new Core::Resource());
    resource->setName(fileNames[reader]);
    resource->setData(data + 2, uint32_t(size - 2));

    Img::ImageLibrary& library = Img::ImageLibrary::instance();
    // Taken before loading, so the faces added at start-up count as kept.
    const size_t kept = library.getImages().size();
    try {
        Core::Ref<Img::Image> image;
        if (reader == 3)
            image = library.loadCubeMapFromResource(resource);
        else if (kind == 0)
            image = library.load1DFromResource(resource, format);
        else if (kind == 1)
            image = library.load2DFromResource(resource, format);
        else
            image = library.load3DFromResource(resource, format);
        if (image)
            touchImage(*image);
    } catch (const std::runtime_error&) {
        // DDS and cube-map errors are reported this way
    }
    // Runs after a caught error too, so images left by one input cannot pile up or change what the
    // next one finds. Removing from the back relies on new images being appended after the kept
    // ones.
    while (library.getImages().size() > kept)
        library.removeImage(library.getImages().back());
    return 0;
}
