/*
 * Builds LWO2 objects from the inside out. Fields are appended to an LwoBytes body, which subChunk
 * or chunk then wraps with its ID, size and padding. The LwoWriter methods each make one such body
 * and add it to chunks_, and bytes puts the FORM header in front. Chunks keep the order of the
 * calls, and indices to points, polygons, tags and clips are not checked against each other, so
 * the caller must keep them consistent.
 */
#include "show/LwoWriter.h"

#include <cstring>
#include <stdexcept>

namespace Show {

// Writes no length or terminator, so an ID of another length would shift everything after it;
// hence the exception.
LwoBytes& LwoBytes::id(const char* four)
{
    if (std::strlen(four) != 4)
        throw std::invalid_argument(std::string("LWO2 ID of four characters expected: ") + four);
    bytes_.insert(bytes_.end(), four, four + 4);
    return *this;
}

LwoBytes& LwoBytes::u1(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

// High byte first on any host: 0x1234 becomes 12 34. u4 builds on this in the same way.
LwoBytes& LwoBytes::u2(uint16_t v)
{
    return u1(uint8_t(v >> 8)).u1(uint8_t(v));
}

LwoBytes& LwoBytes::u4(uint32_t v)
{
    return u2(uint16_t(v >> 16)).u2(uint16_t(v));
}

LwoBytes& LwoBytes::f4(float v)
{
    // Copies the bit pattern rather than converting the value: 1.0f is written as 3F 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u4(bits);
}

// 0xFEFF is written as FE FF, but 0xFF00 as FF 00 FF 00. A short index thus never starts with FF,
// which is how a reader tells the forms apart.
LwoBytes& LwoBytes::vx(uint32_t v)
{
    return v < 0xFF00 ? u2(uint16_t(v)) : vx4(v);
}

// Only the low 24 bits survive, so an index must be below 0x1000000.
LwoBytes& LwoBytes::vx4(uint32_t v)
{
    return u4(0xFF000000u | (v & 0xFFFFFF));
}

LwoBytes& LwoBytes::s0(const std::string& text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    u1(0);
    // The terminator counts towards the length: "ab" takes four bytes with a pad, "abc" four
    // without, and an empty text two.
    if ((text.size() + 1) % 2)
        u1(0);
    return *this;
}

LwoBytes& LwoBytes::append(const LwoBytes& other)
{
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
}

LwoBytes& LwoBytes::subChunk(const char* id, const LwoBytes& body)
{
    // The size field has 16 bits, and a larger body would have its size cut short without this
    // check.
    if (body.size() > 0xFFFF)
        throw std::length_error("LWO2 sub-chunk of more than 65535 bytes");
    // The size leaves out the pad byte: a body of 3 bytes is stored with size 3 and followed by
    // one zero. The parameter hides the method id, hence this->.
    this->id(id).u2(uint16_t(body.size())).append(body);
    if (body.size() % 2)
        u1(0);
    return *this;
}

LwoBytes& LwoBytes::chunk(const char* id, const LwoBytes& body)
{
    this->id(id).u4(uint32_t(body.size())).append(body);
    if (body.size() % 2)
        u1(0);
    return *this;
}

namespace {

// The closing index 0 says that no envelope animates the value.
LwoBytes vectorWithEnvelope(const LwoVec3& v)
{
    return LwoBytes().f4(v[0]).f4(v[1]).f4(v[2]).vx(0);
}

LwoBytes valueWithEnvelope(float v)
{
    return LwoBytes().f4(v).vx(0);
}

} // namespace

// IMAP goes first because a block's first sub-chunk tells a reader its type. The channel must have
// exactly four characters, or id throws.
LwoBytes lwoImageMapBlock(const LwoImageMapDesc& map)
{
    LwoBytes header;
    header.s0(map.ordinal)
        .subChunk("CHAN", LwoBytes().id(map.channel.c_str()))
        .subChunk("ENAB", LwoBytes().u2(1));
    LwoBytes textureMap;
    textureMap.subChunk("CNTR", vectorWithEnvelope(map.centre))
        .subChunk("SIZE", vectorWithEnvelope(map.size))
        .subChunk("ROTA", vectorWithEnvelope({0, 0, 0}))
        .subChunk("CSYS", LwoBytes().u2(0));
    LwoBytes block;
    block.subChunk("IMAP", header)
        .subChunk("TMAP", textureMap)
        .subChunk("PROJ", LwoBytes().u2(map.projection))
        .subChunk("AXIS", LwoBytes().u2(map.axis))
        .subChunk("IMAG", LwoBytes().vx(map.image));
    if (!map.vmapName.empty())
        block.subChunk("VMAP", LwoBytes().s0(map.vmapName));
    return block;
}

LwoWriter& LwoWriter::tags(const std::vector<std::string>& texts)
{
    LwoBytes body;
    for (const std::string& text : texts)
        body.s0(text);
    return chunk("TAGS", body);
}

LwoWriter& LwoWriter::layer(uint16_t number, const std::string& name, int32_t parent)
{
    LwoBytes body;
    // Number, flags of 0, a pivot at the origin, then the name; the optional parent can only come
    // last.
    body.u2(number).u2(0).f4(0).f4(0).f4(0).s0(name);
    if (parent >= 0)
        body.u2(uint16_t(parent));
    return chunk("LAYR", body);
}

LwoWriter& LwoWriter::points(const std::vector<LwoVec3>& positions)
{
    LwoBytes body;
    for (const LwoVec3& p : positions)
        body.f4(p[0]).f4(p[1]).f4(p[2]);
    return chunk("PNTS", body);
}

LwoWriter& LwoWriter::boundingBox(const LwoVec3& min, const LwoVec3& max)
{
    return chunk("BBOX", LwoBytes().f4(min[0]).f4(min[1]).f4(min[2]).f4(max[0]).f4(max[1]).f4(max[2]));
}

LwoWriter& LwoWriter::polygons(const std::vector<std::vector<uint32_t>>& polygons, uint16_t flagBits)
{
    LwoBytes body;
    body.id("FACE");
    for (const std::vector<uint32_t>& corners : polygons) {
        if (corners.size() > 0x3FF)
            throw std::length_error("LWO2 polygon of more than 1023 corners");
        // The corner count fills the low ten bits, hence the limit of 1023. Four corners with
        // flagBits 1 give 0x0404; flags above 63 lose their upper bits in the cast.
        body.u2(uint16_t(corners.size() | unsigned(flagBits) << 10));
        for (uint32_t point : corners)
            body.vx(point);
    }
    return chunk("POLS", body);
}

LwoWriter& LwoWriter::polygonTags(const char* type, const std::vector<std::pair<uint32_t, uint16_t>>& pairs)
{
    LwoBytes body;
    body.id(type);
    for (const auto& [polygon, tag] : pairs)
        body.vx(polygon).u2(tag);
    return chunk("PTAG", body);
}

LwoWriter& LwoWriter::surfaceTags(const std::vector<uint16_t>& surfaceOfPolygon)
{
    std::vector<std::pair<uint32_t, uint16_t>> pairs;
    // Polygons are numbered by their position in the list given to polygons, and the values are
    // positions in the TAGS list.
    for (size_t i = 0; i < surfaceOfPolygon.size(); ++i)
        pairs.emplace_back(uint32_t(i), surfaceOfPolygon[i]);
    return polygonTags("SURF", pairs);
}

LwoWriter& LwoWriter::vmap(const char* type, uint16_t dimension, const std::string& name,
                           const std::vector<LwoVMapEntry>& entries)
{
    LwoBytes body;
    body.id(type).u2(dimension).s0(name);
    for (const LwoVMapEntry& entry : entries) {
        body.vx(entry.point);
        // Writes exactly `dimension` floats per entry, as entries carry no count of their own.
        // Missing values become 0 and extra ones are dropped: {0.5} in two dimensions gives 0.5,
        // 0.
        for (uint16_t k = 0; k < dimension; ++k)
            body.f4(k < entry.values.size() ? entry.values[k] : 0.0f);
    }
    return chunk("VMAP", body);
}

LwoWriter& LwoWriter::vmad(const char* type, uint16_t dimension, const std::string& name,
                           const std::vector<LwoVMadEntry>& entries)
{
    LwoBytes body;
    body.id(type).u2(dimension).s0(name);
    for (const LwoVMadEntry& entry : entries) {
        // Names the polygon as well as the point, so one point can have different values in
        // different polygons.
        body.vx(entry.point).vx(entry.polygon);
        for (uint16_t k = 0; k < dimension; ++k)
            body.f4(k < entry.values.size() ? entry.values[k] : 0.0f);
    }
    return chunk("VMAD", body);
}

LwoWriter& LwoWriter::surface(const LwoSurfaceDesc& surface)
{
    LwoBytes body;
    // The two names have no sub-chunk header and must come before the sub-chunks.
    body.s0(surface.name).s0(surface.source);
    body.subChunk("COLR", vectorWithEnvelope(surface.colour));
    body.subChunk("DIFF", valueWithEnvelope(surface.diffuse));
    if (surface.transparency != 0)
        body.subChunk("TRAN", valueWithEnvelope(surface.transparency));
    if (surface.additiveTransparency != 0)
        body.subChunk("ADTR", valueWithEnvelope(surface.additiveTransparency));
    // Blocks keep the order of the list; one whose body exceeds 65535 bytes makes subChunk throw.
    for (const LwoImageMapDesc& map : surface.imageMaps)
        body.subChunk("BLOK", lwoImageMapBlock(map));
    body.append(surface.extraSubChunks);
    return chunk("SURF", body);
}

LwoWriter& LwoWriter::clip(uint32_t index, const std::string& stillPath)
{
    // The index is what LwoImageMapDesc::image refers to.
    return chunk("CLIP", LwoBytes().u4(index).subChunk("STIL", LwoBytes().s0(stillPath)));
}

LwoWriter& LwoWriter::chunk(const char* id, const LwoBytes& body)
{
    chunks_.chunk(id, body);
    return *this;
}

std::vector<uint8_t> LwoWriter::bytes() const
{
    LwoBytes form;
    // The size counts the four bytes of "LWO2" but not the eight before them: 100 bytes of chunks
    // give a size of 104 and 112 bytes in all.
    form.id("FORM").u4(uint32_t(chunks_.size() + 4)).id("LWO2").append(chunks_);
    return form.data();
}

} // namespace Show
