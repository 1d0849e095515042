#include "Img/ImageLoaderJPEG.h"

#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/PixelBuffer.h"
#include "Img/PixelConversion.h"
#include "Img/PixelFormat.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <memory>

namespace Img {

namespace {

// Every 8 x 8 block costs at least one bit of Huffman code, so a file cannot describe
// more than 512 pixels per byte; twice that leaves room for arithmetic coding. A header
// promising more is refused before the decoder allocates for it.
constexpr uint64_t maxPixelsPerByte = 1024;
// Normal progressive files have about ten scans; each scan revisits the whole picture.
constexpr int maxScans = 100;

// libjpeg's standard error manager followed by our recovery point.
struct JPEGError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Most memory libjpeg may take for one picture: enough for the largest picture the loader
// accepts (maxPixels) as a progressive colour file, whose coefficients take 6 bytes a pixel.
constexpr long maxDecoderBytes = 512L << 20;

// A bad file is told by the missing image; libjpeg's errors and warnings (one for each
// corrupt stretch of data) are not printed.
void jpegQuiet(j_common_ptr) {}

// Jumps back to the recovery point.
void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

// Ends a file whose scans would keep the decoder busy far beyond any real picture.
void jpegLimitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans)
        std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

// The whole resource is handed out at once; after it the source delivers the
// end-of-image code as often as asked, so a truncated file ends as if complete.
struct JPEGSource {
    jpeg_source_mgr manager;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool consumed = false;
};

const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

void jpegInitSource(j_decompress_ptr) {}
void jpegTermSource(j_decompress_ptr) {}

boolean jpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JPEGSource*>(info->src);
    if (!source->consumed && source->size > 0) {
        source->manager.next_input_byte = source->data;
        source->manager.bytes_in_buffer = source->size;
        source->consumed = true;
    } else {
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = sizeof(endOfImage);
    }
    return TRUE;
}

void jpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* manager = info->src;
    while (count > static_cast<long>(manager->bytes_in_buffer)) {
        count -= static_cast<long>(manager->bytes_in_buffer);
        jpegFillInputBuffer(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<size_t>(count);
}

// Makes `source` the decompressor's source manager over the bytes, with empty input: the
// first fill hands them out.
void installJPEGSource(j_decompress_ptr info, JPEGSource& source, const uint8_t* data, size_t size)
{
    source.data = data;
    source.size = size;
    source.consumed = false;
    source.manager.init_source = jpegInitSource;
    source.manager.fill_input_buffer = jpegFillInputBuffer;
    source.manager.skip_input_data = jpegSkipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = jpegTermSource;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info->src = &source.manager;
}

// The decompressor with its error manager and source, destroyed once however the load ends.
struct JPEGDecoder {
    JPEGDecoder()
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpegErrorExit;
        error.manager.output_message = jpegQuiet;
        progress.progress_monitor = jpegLimitScans;
    }
    // Safe on a structure that was never created: it is zeroed until then.
    ~JPEGDecoder() { jpeg_destroy_decompress(&info); }
    JPEGDecoder(const JPEGDecoder&) = delete;
    JPEGDecoder& operator=(const JPEGDecoder&) = delete;

    // Called under a recovery point: creation itself can fail.
    void create(const uint8_t* data, size_t size)
    {
        jpeg_create_decompress(&info);
        // Beyond it the decoder would need a backing store, which it has not: an error.
        // Markers are never saved (no jpeg_save_markers), so none allocates its length.
        info.mem->max_memory_to_use = maxDecoderBytes;
        installJPEGSource(&info, source, data, size);
        info.progress = &progress;
    }

    jpeg_decompress_struct info{};
    JPEGError error{};
    jpeg_progress_mgr progress{};
    JPEGSource source{};
};

// Runs one libjpeg step under a recovery point. On a libjpeg error control jumps back
// here and the step reports failure. Nothing with a destructor lives in this frame, and
// the frames jumped over are libjpeg's and the step's, which hold only trivial objects.
// Never inlined, so the recovery point stays in this small frame.
template <class Step>
[[gnu::noinline]] bool guarded(JPEGError& error, const Step& step)
{
    if (setjmp(error.jump))
        return false;
    step();
    return true;
}

bool withinLimits(const jpeg_decompress_struct& info, size_t dataSize)
{
    const uint64_t width = info.image_width, height = info.image_height;
    return width > 0 && height > 0 && width <= maxDimension && height <= maxDimension &&
           width * height <= maxPixels && width * height <= maxPixelsPerByte * dataSize;
}

Core::Ref<Image> decodeJPEG(const Core::Ref<Core::Resource>& resource, int32_t format, bool firstRowOnly)
{
    const int32_t bytesPerPixel = Image::getBytesPerPixel(format);
    if (!resource || !resource->getData() || bytesPerPixel == 0)
        return nullptr;
    JPEGDecoder decoder;
    jpeg_decompress_struct& info = decoder.info;
    if (!guarded(decoder.error, [&] { decoder.create(resource->getData(), resource->getSize()); }) ||
        !guarded(decoder.error, [&] { jpeg_read_header(&info, TRUE); }) || !withinLimits(info, decoder.source.size))
        return nullptr;

    // libjpeg adds the opaque alpha byte itself; every other format is converted from RGB.
    const bool withAlpha = format == RGBA || format == BGRA;
    const bool direct = withAlpha || format == RGB || format == BGR;
    info.out_color_space = withAlpha ? JCS_EXT_RGBA : JCS_RGB;
    // A progressive file is decoded into coefficients of the whole picture first, taken
    // when decompression starts: held on the account while the decoder lives.
    Core::MemoryBudget::Reservation coefficientMemory;
    if (info.progressive_mode)
        coefficientMemory.reserve(double(info.image_width) * info.image_height * info.num_components * sizeof(JCOEF),
                                  PixelBuffer::describe(info.image_width, info.image_height) + ": coefficients");
    if (!guarded(decoder.error, [&] { jpeg_start_decompress(&info); }))
        return nullptr;

    const size_t width = info.output_width;
    const size_t rows = firstRowOnly ? 1 : info.output_height;
    const size_t pixelRowBytes = width * size_t(bytesPerPixel);
    Core::MemoryBudget::Reservation memory;
    std::unique_ptr<uint8_t[]> pixels =
        PixelBuffer::allocate(uint64_t(rows) * pixelRowBytes, memory, PixelBuffer::describe(width, int64_t(rows)));
    std::unique_ptr<uint8_t[]> decoded(direct ? nullptr : new uint8_t[width * size_t(info.output_components)]);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* destination = pixels.get() + y * pixelRowBytes;
        JSAMPROW row = direct ? destination : decoded.get();
        JDIMENSION rowsRead = 0; // 0 would leave the row unwritten
        if (!guarded(decoder.error, [&] { rowsRead = jpeg_read_scanlines(&info, &row, 1); }) || rowsRead != 1)
            return nullptr;
        if (!direct)
            convertJPEGRow(row, format, destination, info.output_width);
    }

    if (firstRowOnly) {
        // The decoder is destroyed unfinished: only the first row is wanted.
        Core::Ref<Image1D> image(new Image1D());
        image->setData(int32_t(width), format, std::move(pixels), std::move(memory));
        return image;
    }
    if (!guarded(decoder.error, [&] { jpeg_finish_decompress(&info); }))
        return nullptr;
    Core::Ref<Image2D> image(new Image2D());
    image->setData(int32_t(width), int32_t(info.output_height), format, std::move(pixels), std::move(memory));
    return image;
}

} // namespace

Core::Ref<Image> ImageLoaderJPEG::load1D(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return decodeJPEG(resource, format, true);
}

Core::Ref<Image> ImageLoaderJPEG::load2D(const Core::Ref<Core::Resource>& resource, int32_t format)
{
    return decodeJPEG(resource, format, false);
}

} // namespace Img
