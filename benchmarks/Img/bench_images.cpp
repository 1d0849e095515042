// Decoding a 2048 x 2048 PNG and JPEG through the image library, against a bare libpng /
// libjpeg decode of the same bytes into a plain buffer. Each pair runs in the same process.
#include "Core/container/Resource.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "JPEGWriter.h"
#include "PNGWriter.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstring>
#include <memory>

namespace {

// Both pictures are side x side, and the benchmarks here count side * side items a pass, so their
// rates read as pixels per second. The gradients in sample() are fitted to this size: 2047 / 8 and
// (2047 + 2047) / 16 both give 255.
constexpr uint32_t side = 2048;

// A photo-like picture: smooth gradients with a little texture, so neither codec has it easy.
uint8_t sample(uint32_t x, uint32_t y, int channel)
{
    const uint32_t gradient = channel == 0 ? x / 8 : channel == 1 ? y / 8 : (x + y) / 16;
    // The product is taken before the remainder, so the texture adds 0 to 22. At x = 8, y = 0,
    // channel 0 it is 56 * 8 % 23 = 11 on a gradient of 1, giving 12. Sums past 255 wrap in the
    // cast: 277 becomes 21.
    return uint8_t(gradient + ((x * 7 + y * 13 + channel * 5) * (x ^ y) % 23));
}

// The file is encoded on the first call, which the PNG benchmarks make before their timed loops,
// and is then kept, so they all decode the same bytes.
const std::vector<uint8_t>& pngFile()
{
    static const std::vector<uint8_t> bytes = [] {
        ImgTest::PNGPicture picture = ImgTest::makePNGPicture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
        // The 1 x 1 picture supplies the colour type and depth; once its size is replaced, rows
        // has to grow to match, at four bytes a pixel.
        picture.width = picture.height = side;
        picture.rows.resize(size_t(side) * side * 4);
        // Alpha falls from 255 at the left edge to 128 at the right (255 - 2047 / 16), so the
        // fourth channel is not constant.
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                for (int c = 0; c < 4; ++c)
                    picture.rows[(size_t(y) * side + x) * 4 + c] = c == 3 ? uint8_t(255 - x / 16) : sample(x, y, c);
        return ImgTest::encodePNG(picture);
    }();
    return bytes;
}

const std::vector<uint8_t>& jpegFile()
{
    static const std::vector<uint8_t> bytes = [] {
        ImgTest::JPEGPicture picture = ImgTest::makeJPEGPicture(side, side, 3);
        picture.quality = 90;
        // These loops write by index without resizing, so they rely on makeJPEGPicture having made
        // room for three bytes a pixel.
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                for (int c = 0; c < 3; ++c)
                    picture.pixels[(size_t(y) * side + x) * 3 + c] = sample(x, y, c);
        return ImgTest::encodeJPEG(picture);
    }();
    return bytes;
}

Core::Ref<Core::Resource> resourceOf(const char* name, const std::vector<uint8_t>& bytes)
{
    Core::Ref<Core::Resource> resource(new Core::Resource());
    resource->setName(name);
    // The callers pass the static file vectors, so this pointer stays valid for the whole run.
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    return resource;
}

void decodeThroughLibrary(benchmark::State& state, const char* name, const std::vector<uint8_t>& bytes, int32_t format)
{
    const Core::Ref<Core::Resource> resource = resourceOf(name, bytes);
    Img::ImageLibrary& library = Img::ImageLibrary::instance();
    for (auto _ : state) {
        const Core::Ref<Img::Image> image = library.load2DFromResource(resource, format);
        // A failed load marks the benchmark as an error and leaves the loop before the image is
        // dereferenced.
        if (!image) {
            state.SkipWithError("no image");
            break;
        }
        // The cast is unchecked: it relies on load2DFromResource giving an Image2D.
        benchmark::DoNotOptimize(static_cast<Img::Image2D&>(*image).getData());
        // Each pass takes its image out again before the same resource is loaded anew; the removal
        // is part of the measured time.
        library.removeImage(image);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_PNGLibraryRGBA(benchmark::State& state) { decodeThroughLibrary(state, "bench.png", pngFile(), Img::RGBA); }
void BM_PNGLibraryLuminanceAlpha(benchmark::State& state)
{
    // This format has no bare counterpart; its time reads against BM_PNGLibraryRGBA, which asks
    // for the channels the file stores.
    decodeThroughLibrary(state, "bench.png", pngFile(), Img::LUMINANCE_ALPHA);
}
void BM_JPEGLibraryRGB(benchmark::State& state) { decodeThroughLibrary(state, "bench.jpg", jpegFile(), Img::RGB); }
void BM_JPEGLibraryRGBA(benchmark::State& state) { decodeThroughLibrary(state, "bench.jpg", jpegFile(), Img::RGBA); }
void BM_JPEGLibraryLuminance(benchmark::State& state)
{
    decodeThroughLibrary(state, "bench.jpg", jpegFile(), Img::LUMINANCE);
}

// --- bare library calls; errors are not expected on these files and abort the run ---

struct MemoryReader {
    const uint8_t* data;
    size_t position;
};

// libpng asks for the file in consecutive pieces, so position must advance by exactly the length
// copied.
void readFromMemory(png_structp png, png_bytep destination, size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    std::memcpy(destination, reader->data + reader->position, length);
    reader->position += length;
}

void BM_PNGBareRGBA(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = pngFile();
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // A fresh reader each pass starts again at byte 0. It must outlive the png calls below,
        // which reach it through the pointer given to png_set_read_fn.
        MemoryReader reader{bytes.data(), 0};
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        // No transformations are requested, so rows keep the stored 8-bit RGBA layout: 2048 * 4 =
        // 8192 bytes each.
        png_read_update_info(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        const uint32_t height = png_get_image_height(png, info);
        // Plain new[] leaves the buffer uninitialised; std::make_unique would add the cost of
        // zeroing it to the decode.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * height]);
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, pixels.get() + y * rowBytes, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_JPEGBare(benchmark::State& state, J_COLOR_SPACE space)
{
    const std::vector<uint8_t>& bytes = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager has to be in place before jpeg_create_decompress, which may already
        // report through it.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output space, so the choice must come after it and
        // before jpeg_start_decompress, which fixes the output size and component count.
        info.out_color_space = space;
        jpeg_start_decompress(&info);
        const size_t rowBytes = size_t(info.output_width) * info.output_components;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * info.output_height]);
        // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and picks
        // the next row's address.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.get() + info.output_scanline * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_JPEGBareRGB(benchmark::State& state) { BM_JPEGBare(state, JCS_RGB); }
// JCS_EXT_RGBA is a libjpeg-turbo extension that writes four bytes a pixel, so a row takes 8192
// bytes instead of the 6144 of RGB.
void BM_JPEGBareRGBA(benchmark::State& state) { BM_JPEGBare(state, JCS_EXT_RGBA); }

} // namespace

// Benchmarks run in the order registered, so each bare decode is followed directly by the library
// cases to compare with it.
BENCHMARK(BM_PNGBareRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGLibraryRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGLibraryLuminanceAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGBareRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGLibraryRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGLibraryLuminance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGBareRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGLibraryRGBA)->Unit(benchmark::kMillisecond);
