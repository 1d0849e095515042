/*
 * Makes patterned pictures in libpng's packed row form, encodes them, and works out independently
 * of libpng the RGBA pixels a decoder should return. makePNGPicture packs the samples and sampleAt
 * unpacks them, so both must agree on the bit order. encodePNG and expectedRGBA take the same
 * picture, including any palette alpha or transparent key set on it after creation. The last three
 * functions edit finished bytes at chunk offsets to build damaged files.
 */
#include "PNGWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace ImgTest {

namespace {

int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey and palette pictures both hold one sample per pixel; a palette sample is an index.
    default:
        return 1;
    }
}

size_t rowBytesOf(const PNGPicture& p)
{
    // Rounds up to whole bytes, as each row starts on a byte: 3 grey pixels of 4 bits are 12 bits,
    // so 2 bytes.
    return (size_t(p.width) * channelsOf(p.colorType) * p.bitDepth + 7) / 8;
}

// Sample i of row y in the picture's packed form.
uint32_t sampleAt(const PNGPicture& p, uint32_t y, uint32_t i)
{
    const uint8_t* row = p.rows.data() + y * rowBytesOf(p);
    if (p.bitDepth == 16)
        return uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
    if (p.bitDepth == 8)
        return row[i];
    const uint32_t bit = i * p.bitDepth;
    // The first sample sits in the highest bits. At 2 bits, sample 1 starts at bit 2, so the byte
    // is shifted right by 8 - 2 - 2 = 4 and masked with 3.
    return (row[bit / 8] >> (8 - p.bitDepth - bit % 8)) & ((1u << p.bitDepth) - 1);
}

uint8_t to8Bits(uint32_t sample, int bitDepth)
{
    // Keeps the high byte without rounding, so 0x12FF becomes 0x12.
    if (bitDepth == 16)
        return uint8_t(sample >> 8);
    // Stretches the range so the largest sample becomes 255: at 4 bits, 5 gives 85 and 15 gives
    // 255. 8-bit samples stay as they are.
    return uint8_t(sample * 255 / ((1u << bitDepth) - 1));
}

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    // The pointer is the output vector that encodePNG registers with png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would select libpng's default flush, which treats the registered pointer as
// a FILE.
void flushNothing(png_structp) {}

bool writeAll(png_structp png, png_infop info, const PNGPicture& p, std::vector<png_bytep>& rows)
{
    // libpng errors jump back here. The row pointers live in the caller's vector, so the jump
    // skips no destructor.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Comes first because libpng checks the palette and transparency calls against the colour type
    // stored here.
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colorType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(p.palette.data()), int(p.palette.size() / 3));
    if (!p.paletteAlpha.empty())
        png_set_tRNS(png, info, p.paletteAlpha.data(), int(p.paletteAlpha.size()), nullptr);
    if (!p.transparentKey.empty()) {
        png_color_16 key{};
        // One sample is a grey key; any other size is read as three samples.
        if (p.transparentKey.size() == 1)
            key.gray = p.transparentKey[0];
        else
            key.red = p.transparentKey[0], key.green = p.transparentKey[1], key.blue = p.transparentKey[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Takes all rows at once and runs the seven passes itself when the picture is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

} // namespace

PNGPicture makePNGPicture(uint32_t width, uint32_t height, int colorType, int bitDepth, bool interlaced)
{
    PNGPicture p;
    p.width = width;
    p.height = height;
    p.colorType = colorType;
    p.bitDepth = bitDepth;
    p.interlaced = interlaced;
    // The zero fill matters below 8 bits, where samples are only OR-ed into their byte.
    p.rows.assign(rowBytesOf(p) * height, 0);
    const uint32_t samples = width * channelsOf(colorType);
    const uint32_t maxSample = (1u << bitDepth) - 1;
    const uint32_t entries = colorType == PNG_COLOR_TYPE_PALETTE ? 1u << bitDepth : 0;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = p.rows.data() + y * rowBytesOf(p);
        for (uint32_t i = 0; i < samples; ++i) {
            // The mask keeps the value within the bit depth: row 1, sample 2 gives 74 + 101 + 14 =
            // 189, which is 13 at 4 bits.
            uint32_t value = (i * 37 + y * 101 + (i * y) * 7) & maxSample;
            if (entries)
                value %= entries;
            if (bitDepth == 16) {
                row[2 * i] = uint8_t(value >> 8);
                row[2 * i + 1] = uint8_t(value);
            } else if (bitDepth == 8) {
                row[i] = uint8_t(value);
            } else {
                const uint32_t bit = i * bitDepth;
                row[bit / 8] |= uint8_t(value << (8 - bitDepth - bit % 8));
            }
        }
    }
    // Values wrap at 256. Since 53 is odd, no two of up to 256 entries share a red value; entry 1
    // is 53, 244, 102.
    for (uint32_t e = 0; e < entries; ++e) {
        p.palette.push_back(uint8_t(e * 53));
        p.palette.push_back(uint8_t(255 - e * 11));
        p.palette.push_back(uint8_t(e * 97 + 5));
    }
    return p;
}

std::vector<uint16_t> keyOfPixel(const PNGPicture& p, uint32_t x, uint32_t y)
{
    const int channels = channelsOf(p.colorType);
    std::vector<uint16_t> key;
    // Samples stay unscaled, as the tRNS chunk stores them at the picture's own bit depth.
    for (int c = 0; c < channels; ++c)
        key.push_back(uint16_t(sampleAt(p, y, x * channels + c)));
    return key;
}

std::vector<uint8_t> encodePNG(const PNGPicture& p)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> out;
    // Needs one pointer per row; the rows themselves stay in the picture, which must outlive the
    // write.
    std::vector<png_bytep> rows(p.height);
    for (uint32_t y = 0; y < p.height; ++y)
        rows[y] = const_cast<png_bytep>(p.rows.data() + y * rowBytesOf(p));
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    const bool written = info && writeAll(png, info, p, rows);
    // Runs before the throw so a failed write releases both structs as well. libpng accepts null
    // for either.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("test PNG could not be written");
    return out;
}

std::vector<uint8_t> expectedRGBA(const PNGPicture& p)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(p.width) * p.height * 4);
    const int channels = channelsOf(p.colorType);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            uint8_t s[4];
            bool keyed = !p.transparentKey.empty(); // every sample equals the key's, before any scaling
            for (int c = 0; c < channels; ++c) {
                s[c] = to8Bits(sampleAt(p, y, x * channels + c), p.bitDepth);
                // Compares raw samples: 0x1234 and 0x12FF both scale to 0x12, but only one can
                // match the key. A key that is not empty must hold one sample per channel.
                keyed = keyed && sampleAt(p, y, x * channels + c) == p.transparentKey[size_t(c)];
            }
            uint8_t pixel[4];
            switch (p.colorType) {
            case PNG_COLOR_TYPE_GRAY:
                pixel[0] = pixel[1] = pixel[2] = s[0], pixel[3] = 255;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                pixel[0] = pixel[1] = pixel[2] = s[0], pixel[3] = s[1];
                break;
            case PNG_COLOR_TYPE_RGB:
                pixel[0] = s[0], pixel[1] = s[1], pixel[2] = s[2], pixel[3] = 255;
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                pixel[0] = s[0], pixel[1] = s[1], pixel[2] = s[2], pixel[3] = s[3];
                break;
            default: { // palette
                const uint32_t index = sampleAt(p, y, x);
                for (int c = 0; c < 3; ++c)
                    pixel[c] = p.palette[index * 3 + c];
                // tRNS may list fewer entries than the palette; the remaining ones are opaque.
                pixel[3] = index < p.paletteAlpha.size() ? p.paletteAlpha[index] : 255;
            }
            }
            // Only alpha is cleared; the colour remains.
            if (keyed)
                pixel[3] = 0;
            rgba.insert(rgba.end(), pixel, pixel + 4);
        }
    return rgba;
}

void put32BE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // PNG stores integers with the highest byte first, unlike DDS.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

void fixChunkCRC(std::vector<uint8_t>& bytes, size_t offset)
{
    const uint32_t length = uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
                            uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
    // A chunk is length, type, data, CRC, and the CRC covers type and data but not the length. For
    // IHDR at offset 8 with 13 data bytes, it covers 17 bytes from 12 and is stored at 29. The
    // declared length must lie within the bytes.
    put32BE(bytes, offset + 8 + length, uint32_t(crc32(0, bytes.data() + offset + 4, length + 4)));
}

void insertChunk(std::vector<uint8_t>& bytes, size_t offset, const char* type, uint32_t length,
                 const std::string& text)
{
    std::vector<uint8_t> chunk(8);
    put32BE(chunk, 0, length);
    std::memcpy(chunk.data() + 4, type, 4);
    chunk.insert(chunk.end(), text.begin(), text.end());
    // One zero byte ends the text and no CRC follows, so "abc" adds 8 + 3 + 1 = 12 bytes whatever
    // `length` declares.
    chunk.push_back(0);
    bytes.insert(bytes.begin() + std::ptrdiff_t(offset), chunk.begin(), chunk.end());
}

} // namespace ImgTest
