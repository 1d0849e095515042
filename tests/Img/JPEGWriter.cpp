/*
 * Builds a gradient picture and compresses it with libjpeg into a memory buffer. encodeJPEG owns
 * the libjpeg state and the buffer, while compress makes the calls that can fail and reports
 * failure as false. Cleanup therefore runs on both outcomes before an exception is thrown.
 */
#include "JPEGWriter.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <stdexcept>

namespace ImgTest {

namespace {

struct WriterError {
    // Must stay the first member: writerErrorExit casts the manager's address back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void writerErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<WriterError*>(info->err)->jump, 1); }

bool compress(jpeg_compress_struct& info, WriterError& error, const JPEGPicture& p, unsigned char** out,
              unsigned long* size)
{
    // Set before the first libjpeg call, since an error in any later one jumps back here. No local
    // in this function has a destructor that the jump would skip.
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = p.width;
    info.image_height = p.height;
    info.input_components = p.components;
    info.in_color_space = p.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads the colour space set above and resets the quality, so it has to run between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, p.quality, TRUE);
    if (p.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(p.pixels.data() + size_t(info.next_scanline) * p.width * p.components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

JPEGPicture makeJPEGPicture(uint32_t width, uint32_t height, int components, bool progressive)
{
    JPEGPicture p;
    p.width = width;
    p.height = height;
    p.components = components;
    p.progressive = progressive;
    p.pixels.resize(size_t(width) * height * components);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = p.pixels.data() + (size_t(y) * width + x) * components;
            // A width of 5 gives 0, 63, 127, 191, 255; a width of 1 divides by 1 instead of 0.
            pixel[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            if (components == 3) {
                pixel[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
                pixel[2] = uint8_t(128 + (int(x) - int(y)) / 4);
            }
        }
    return p;
}

std::vector<uint8_t> encodeJPEG(const JPEGPicture& p)
{
    jpeg_compress_struct info{};
    WriterError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = writerErrorExit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool written = compress(info, error, p, &out, &size);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes;
    if (written)
        bytes.assign(out, out + size);
    // libjpeg allocated this buffer with malloc, so it is released with free, after the copy.
    std::free(out);
    if (!written)
        throw std::runtime_error("test JPEG could not be written");
    return bytes;
}

} // namespace ImgTest
