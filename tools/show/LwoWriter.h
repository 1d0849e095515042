// LwoWriter: LightWave objects in the published LWO2 layout (an IFF "FORM" of type "LWO2":
// chunks of ID4 + U4 size, sub-chunks of ID4 + U2 size, big-endian numbers, odd sizes
// padded to even, S0 texts zero-terminated and padded to even, VX indices in two bytes or,
// from 0xFF00 on, four bytes led by 0xFF). Makes the show's objects and the test fixtures.
// Knows nothing of how the player reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Show {

// Big-endian fields appended to a byte array.
class LwoBytes {
public:
    LwoBytes& id(const char* four); // exactly four characters
    LwoBytes& u1(uint8_t v);
    LwoBytes& u2(uint16_t v);
    LwoBytes& u4(uint32_t v);
    LwoBytes& f4(float v);
    LwoBytes& vx(uint32_t v);  // two bytes below 0xFF00, else four
    LwoBytes& vx4(uint32_t v); // always four (0xFF, then 24 bits)
    LwoBytes& s0(const std::string& text);
    LwoBytes& append(const LwoBytes& other);
    LwoBytes& subChunk(const char* id, const LwoBytes& body); // U2 size, pad byte when odd
    LwoBytes& chunk(const char* id, const LwoBytes& body);    // U4 size, pad byte when odd

    const std::vector<uint8_t>& data() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

using LwoVec3 = std::array<float, 3>;

// An image-map texture block (IMAP) of a surface: what a texture is painted through.
struct LwoImageMapDesc {
    std::string ordinal = "\x80";
    std::string channel = "COLR";
    uint16_t projection = 0; // as the player reads PROJ: 1 planar, 2 cubic, 3 cylindrical, 4 spherical
    uint16_t axis = 0;       // 1 X, 2 Y, 3 Z
    uint32_t image = 0;      // clip index
    std::string vmapName;    // VMAP sub-chunk; none when empty
    LwoVec3 centre = {0, 0, 0};
    LwoVec3 size = {1, 1, 1};
};

struct LwoSurfaceDesc {
    std::string name, source;
    LwoVec3 colour = {0.8f, 0.8f, 0.8f};
    float diffuse = 1.0f;
    float transparency = 0;         // TRAN, written when not 0
    float additiveTransparency = 0; // ADTR, written when not 0
    std::vector<LwoImageMapDesc> imageMaps;
    LwoBytes extraSubChunks; // appended as they are
};

struct LwoVMapEntry {
    uint32_t point;
    std::vector<float> values;
};

struct LwoVMadEntry {
    uint32_t point, polygon;
    std::vector<float> values;
};

// The chunks of one object in the order they are added.
class LwoWriter {
public:
    LwoWriter& tags(const std::vector<std::string>& texts);
    LwoWriter& layer(uint16_t number, const std::string& name, int32_t parent = -1); // parent < 0: none written
    LwoWriter& points(const std::vector<LwoVec3>& positions);
    LwoWriter& boundingBox(const LwoVec3& min, const LwoVec3& max);
    // FACE polygons; `flagBits` go into the six bits above the corner count.
    LwoWriter& polygons(const std::vector<std::vector<uint32_t>>& polygons, uint16_t flagBits = 0);
    LwoWriter& polygonTags(const char* type, const std::vector<std::pair<uint32_t, uint16_t>>& pairs);
    LwoWriter& vmap(const char* type, uint16_t dimension, const std::string& name,
                    const std::vector<LwoVMapEntry>& entries);
    LwoWriter& vmad(const char* type, uint16_t dimension, const std::string& name,
                    const std::vector<LwoVMadEntry>& entries);
    LwoWriter& surface(const LwoSurfaceDesc& surface);
    LwoWriter& clip(uint32_t index, const std::string& stillPath);
    LwoWriter& chunk(const char* id, const LwoBytes& body); // anything else, as it is

    // A PTAG "SURF" that gives polygon i the tag surfaceOfPolygon[i].
    LwoWriter& surfaceTags(const std::vector<uint16_t>& surfaceOfPolygon);

    std::vector<uint8_t> bytes() const; // "FORM", size, "LWO2", the chunks

private:
    LwoBytes chunks_;
};

LwoBytes lwoImageMapBlock(const LwoImageMapDesc& map); // the BLOK sub-chunk's body

} // namespace Show
