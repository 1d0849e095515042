#include "Img/ImageLoaderPNG.h"

#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/PixelBuffer.h"
#include "Img/PixelConversion.h"
#include "Img/PixelFormat.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace Img {

namespace {

// Deflate cannot pack more than about 1032 bytes into one; a header that promises more
// raw rows than the file could hold at that rate is refused before anything is allocated.
constexpr uint64_t maxDeflateRatio = 1032;
// Most ancillary chunks libpng may keep (text, palettes, unknown ones) in one file.
constexpr png_uint_32 maxCachedChunks = 64;
// Largest single chunk buffer libpng may allocate, whatever the file's size.
constexpr png_alloc_size_t maxChunkBytes = 16u << 20;

struct PNGSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// libpng's read callback. Reading past the data is a libpng error: the load ends with null.
void readPNGData(png_structp png, png_bytep destination, size_t length)
{
    auto* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "PNG data ends early");
    std::memcpy(destination, source->data + source->position, length);
    source->position += length;
}

// The read structure and its two info structures, destroyed once however the load ends.
struct PNGReader {
    PNGReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png) {
            info = png_create_info_struct(png);
            end = png_create_info_struct(png);
        }
    }
    ~PNGReader() { png_destroy_read_struct(&png, &info, &end); }
    PNGReader(const PNGReader&) = delete;
    PNGReader& operator=(const PNGReader&) = delete;
    bool valid() const { return png && info && end; }

    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
};

// Runs one libpng step under a recovery point. On a libpng error control jumps back here
// and the step reports failure. Nothing with a destructor lives in this frame, and the
// frames jumped over are libpng's and the step's, which hold only trivial objects. Never
// inlined, so the recovery point stays in this small frame.
template <class Step>
[[gnu::noinline]] bool guarded(png_structp png, const Step& step)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

struct PNGLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int passes = 1;   // 7 for an interlaced picture
    int channels = 0; // after the transformations: 3 or 4
    size_t rowBytes = 0;
};

// No chunk buffer larger than the file could fill (or the cap), no side beyond what the
// image library accepts, and the chunks that allocate for data we never read are skipped
// unread: text, colour profile, suggested palettes, Exif.
void setLimits(png_structp png, size_t dataSize)
{
    png_set_user_limits(png, maxDimension, maxDimension);
    png_set_chunk_cache_max(png, maxCachedChunks);
    png_set_chunk_malloc_max(png, std::max<png_alloc_size_t>(1, std::min<png_alloc_size_t>(dataSize, maxChunkBytes)));
    static const png_byte ignored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored, int(sizeof(ignored) / 5));
}

void readHeader(png_structp png, png_infop info, PNGLayout& layout)
{
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_get_IHDR(png, info, &layout.width, &layout.height, &layout.bitDepth, &layout.colorType, nullptr,
                 nullptr, nullptr);
}

// After these every row holds red, green, blue[, alpha] with 8 bits each.
void setUpTransformations(png_structp png, png_infop info, PNGLayout& layout)
{
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE && layout.bitDepth <= 8)
        png_set_expand(png);
    if (layout.colorType == PNG_COLOR_TYPE_GRAY && layout.bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (layout.bitDepth == 16)
        png_set_strip_16(png);
    if (layout.colorType == PNG_COLOR_TYPE_GRAY || layout.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout.channels = png_get_channels(png, info);
    layout.rowBytes = png_get_rowbytes(png, info);
}

int samplesPerPixel(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1; // grey, palette
    }
}

bool withinLimits(const PNGLayout& layout, size_t dataSize)
{
    const uint64_t width = layout.width, height = layout.height;
    if (width == 0 || height == 0 || width > maxDimension || height > maxDimension ||
        width * height > maxPixels)
        return false;
    const uint64_t bitsPerRow = width * uint64_t(layout.bitDepth) * uint64_t(samplesPerPixel(layout.colorType));
    const uint64_t rawBytes = height * (1 + (bitsPerRow + 7) / 8); // a filter byte starts each row
    return rawBytes <= maxDeflateRatio * dataSize;
}

// Rows libpng hands out carry exactly the format's bytes: no conversion needed.
bool storesRowsAsDecoded(int channels, int32_t format)
{
    if (channels == 3)
        return format == RGB || format == BGR;
    return format == RGBA || format == BGRA;
}

// Where decoded rows go: `rows` rows of `width` pixels in `format`, row 0 first.
struct RowTarget {
    uint8_t* pixels;
    size_t rows;
    size_t rowBytes; // width times the format's bytes per pixel
    int32_t format;
    bool direct; // libpng's rows already are the format's bytes
};

// libpng fills an interlaced picture pass by pass, so every row is decoded before any
// row is complete.
bool readInterlaced(png_structp png, const PNGLayout& layout, const RowTarget& target)
{
    std::unique_ptr<uint8_t[]> decoded;
    Core::MemoryBudget::Reservation decodedMemory; // while the passes are decoded
    uint8_t* rows = target.pixels;
    if (!target.direct || target.rows < layout.height) {
        decoded = PixelBuffer::allocate(uint64_t(layout.height) * layout.rowBytes, decodedMemory,
                                        PixelBuffer::describe(layout.width, layout.height) + ": interlaced passes");
        rows = decoded.get();
    }
    std::vector<png_bytep> rowPointers(layout.height);
    for (size_t y = 0; y < rowPointers.size(); ++y)
        rowPointers[y] = rows + y * layout.rowBytes;
    if (!guarded(png, [&] { png_read_image(png, rowPointers.data()); }))
        return false;
    if (decoded)
        for (size_t y = 0; y < target.rows; ++y)
            convertPNGRow(rowPointers[y], layout.channels, target.format, target.pixels + y * target.rowBytes,
                          layout.width);
    return true;
}

// Rows of a non-interlaced picture arrive complete, one at a time; later rows stay unread.
bool readSequential(png_structp png, const PNGLayout& layout, const RowTarget& target)
{
    std::unique_ptr<uint8_t[]> decoded(target.direct ? nullptr : new uint8_t[layout.rowBytes]);
    for (size_t y = 0; y < target.rows; ++y) {
        uint8_t* destination = target.pixels + y * target.rowBytes;
        png_bytep row = target.direct ? destination : decoded.get();
        if (!guarded(png, [&] { png_read_row(png, row, nullptr); }))
            return false;
        if (!target.direct)
            convertPNGRow(row, layout.channels, target.format, destination, layout.width);
    }
    return true;
}

Core::Ref<Image> decodePNG(const Core::Ref<Core::Resource>& resource, int32_t format, bool firstRowOnly)
{
    const int32_t bytesPerPixel = Image::getBytesPerPixel(format);
    if (!resource || !resource->getData() || bytesPerPixel == 0)
        return nullptr;
    PNGReader reader;
    if (!reader.valid())
        return nullptr;
    png_structp png = reader.png;
    PNGSource source{resource->getData(), resource->getSize(), 0};
    png_set_read_fn(png, &source, readPNGData);
    setLimits(png, source.size);

    PNGLayout layout;
    if (!guarded(png, [&] { readHeader(png, reader.info, layout); }) || !withinLimits(layout, source.size))
        return nullptr;
    if (!guarded(png, [&] { setUpTransformations(png, reader.info, layout); }))
        return nullptr;
    const size_t width = layout.width;
    if ((layout.channels != 3 && layout.channels != 4) || layout.rowBytes != width * size_t(layout.channels))
        return nullptr;

    const size_t rows = firstRowOnly ? 1 : size_t(layout.height);
    const size_t rowBytes = width * size_t(bytesPerPixel);
    // Counted from the header, before a row is decoded.
    Core::MemoryBudget::Reservation memory;
    std::unique_ptr<uint8_t[]> pixels =
        PixelBuffer::allocate(uint64_t(rows) * rowBytes, memory, PixelBuffer::describe(width, int64_t(rows)));
    const RowTarget target{pixels.get(), rows, rowBytes, format, storesRowsAsDecoded(layout.channels, format)};
    if (!(layout.passes > 1 ? readInterlaced(png, layout, target) : readSequential(png, layout, target)))
        return nullptr;

    if (firstRowOnly) {
        Core::Ref<Image1D> image(new Image1D());
        image->setData(int32_t(width), format, std::move(pixels), std::move(memory));
        return image;
    }
    Core::Ref<Image2D> image(new Image2D());
    image->setData(int32_t(width), int32_t(layout.height), format, std::move(pixels), std::move(memory));
    return image;
}

} // namespace

Core::Ref<Image> ImageLoaderPNG::load1D(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return decodePNG(resource, format, true);
}

Core::Ref<Image> ImageLoaderPNG::load2D(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return decodePNG(resource, format, false);
}

} // namespace Img
