/*
 * Turns the bytes of an LWO2 file into an object whose layers are already post-processed. The file
 * and memory loaders both end in lwoParse, which runs parse and turns its read and allocation
 * exceptions into result codes. parse hands each chunk to readChunk, whose readers add to the
 * newest layer or to the tag and surface lists that ParseState holds for the whole file.
 * Post-processing waits until the last chunk is read, because those shared lists are complete only
 * then.
 */
#include "SG/mesh/lwo/LwoByteReader.h"
#include "SG/mesh/lwo/LwoChunks.h"
#include "SG/mesh/lwo/LwoReader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>

namespace {

// What one parse keeps between chunks.
struct ParseState {
    lwoObject& object;
    // Both lists serve the whole object: postProcess gives the same two to each layer, so a SURF
    // chunk late in the file still reaches the first layer.
    std::shared_ptr<lwoTagList> tags = std::make_shared<lwoTagList>();
    std::shared_ptr<lwoSurfaceList> surfaces = std::make_shared<lwoSurfaceList>();
    bool tagsMadeLayer = false; // the current layer was made for a TAGS before any LAYR
    // Bytes of the fixed-size records the chunks made. Layers, surfaces and blocks are far
    // larger than the few bytes that can describe one, so their total is bounded by the data.
    size_t recordBytes = 0;
    // Stays 0 until parse sets it, which must happen before the first chunk is read, or the first
    // count would throw.
    size_t recordBudget = 0;

    void count(size_t bytes)
    {
        recordBytes += bytes;
        if (recordBytes > recordBudget)
            throw lwoReadError{lwoMemoryError};
    }

    lwoLayer& layer() const
    {
        // A chunk that needs a layer before any LAYR or TAGS has made one ends the parse.
        if (object.layers.empty())
            throw lwoReadError{lwoFailure};
        return *object.layers.back();
    }
};

void readLayer(LwoByteReader& in, ParseState& state)
{
    // A layer made by TAGS is filled in here rather than followed by another: TAGS, LAYR, LAYR
    // gives two layers, not three.
    if (!state.tagsMadeLayer) {
        state.count(sizeof(lwoLayer));
        state.object.layers.push_back(std::make_unique<lwoLayer>());
    }
    state.tagsMadeLayer = false;
    lwoLayer& layer = *state.object.layers.back();
    in.opt(layer.number);
    in.opt(layer.flags);
    for (float& f : layer.pivot)
        in.opt(f);
    in.optS0(layer.name);
    in.opt(layer.parent); // optional in LWO2
}

void readTags(LwoByteReader& in, ParseState& state)
{
    if (state.object.layers.empty()) {
        state.count(sizeof(lwoLayer));
        state.object.layers.push_back(std::make_unique<lwoLayer>());
        state.tagsMadeLayer = true;
    } else {
        // Once a layer exists, a further TAGS ends the reuse, so TAGS, TAGS, LAYR gives two
        // layers.
        state.tagsMadeLayer = false;
    }
    while (!in.atEnd())
        state.tags->push_back(in.s0());
}

void readPoints(LwoByteReader& in, lwoLayer& layer)
{
    lwoPoints points;
    // A point is three 4-byte floats and the division rounds down: 30 bytes make 2 points, and 6
    // bytes stay unread.
    points.count = uint32_t(in.remaining() / 12);
    points.positions.resize(size_t(points.count) * 3);
    for (float& f : points.positions)
        f = in.f4();
    points.normals.assign(points.positions.size(), 0.0f);
    // Assigned whole, so a second PNTS in a layer replaces the points instead of adding to them.
    layer.points = std::move(points);
}

void readBoundingBox(LwoByteReader& in, lwoLayer& layer)
{
    for (float& f : layer.boundingBox)
        f = in.f4();
}

void readVMap(LwoByteReader& in, lwoLayer& layer)
{
    auto map = std::make_shared<lwoVMap>();
    map->type = in.id4();
    map->dimension = in.u2();
    map->name = in.s0();
    // An entry takes at least 2 bytes of point index and 4 per value: with dimension 2, 100 bytes
    // hold at most 10 entries. The 2 also keeps the divisor above zero when the dimension is 0.
    const size_t most = in.remaining() / (2 + 4 * size_t(map->dimension)); // entries that can fit
    map->points.reserve(most);
    map->values.reserve(most * map->dimension);
    while (!in.atEnd()) {
        map->points.push_back(in.vx());
        // Values lie flat, so those of entry e start at e * dimension.
        for (uint16_t k = 0; k < map->dimension; ++k)
            map->values.push_back(in.f4());
    }
    map->count = uint32_t(map->points.size());
    layer.vmaps.push_back(std::move(map));
}

void readVMad(LwoByteReader& in, lwoLayer& layer)
{
    auto map = std::make_shared<lwoVMad>();
    map->type = in.id4();
    map->dimension = in.u2();
    map->name = in.s0();
    map->entries.reserve(in.remaining() / (4 + 4 * size_t(map->dimension)));
    while (!in.atEnd()) {
        lwoVMadEntry entry;
        entry.point = in.vx();
        entry.polygon = in.vx();
        for (uint16_t k = 0; k < map->dimension; ++k) {
            // Each value is read even when it is not kept, so the reader stays in step; an entry
            // stores only the first four.
            const float v = in.f4();
            if (k < 4)
                entry.values[k] = v;
        }
        map->entries.push_back(entry);
    }
    // The order matters later: assignDiscontinuousEntries keeps it within a polygon, and an entry
    // further down the list overwrites an earlier one on the same corner.
    std::reverse(map->entries.begin(), map->entries.end()); // each entry went to the front
    layer.vmads.push_back(std::move(map)); // put to the front once the parse is done
}

void readPolygons(LwoByteReader& in, lwoLayer& layer)
{
    if (in.id4() != lwoId("FACE"))
        return; // curves, patches, bones...: the chunk is skipped
    // A first pass counts polygons and corners, so both lists grow once.
    const size_t start = in.position();
    size_t polygons = 0, corners = 0;
    while (!in.atEnd()) {
        // Only the low ten bits are the corner count, so 0x0404 means 4 corners and no polygon
        // exceeds 1023. assignDiscontinuousEntries relies on that limit for its 0xFFFF marker.
        const uint16_t count = in.u2() & 0x3FF;
        for (uint16_t i = 0; i < count; ++i)
            in.skipVX();
        ++polygons;
        corners += count;
    }
    in.rewind(start);
    // Sizes are added to what is there, since several POLS chunks may feed one layer.
    layer.polygons.reserve(layer.polygons.size() + polygons);
    layer.cornerPoints.reserve(layer.cornerPoints.size() + corners);
    while (!in.atEnd()) {
        lwoPolygon polygon;
        polygon.count = in.u2() & 0x3FF;
        // Taken before the corners are added: a triangle, a quad and a third polygon start at 0, 3
        // and 7. The point indices are not checked here; cornersValid does that before they are
        // used.
        polygon.firstCorner = uint32_t(layer.cornerPoints.size());
        for (uint16_t i = 0; i < polygon.count; ++i)
            layer.cornerPoints.push_back(in.vx());
        layer.polygons.push_back(polygon);
    }
}

void readPolygonTags(LwoByteReader& in, lwoLayer& layer)
{
    lwoPolygonTag tag;
    // The type stands once per chunk and is copied into each of its entries. Polygon and tag
    // numbers are kept raw, and resolveTags passes over those out of range.
    tag.type = in.id4();
    layer.polygonTags.reserve(layer.polygonTags.size() + in.remaining() / 4);
    while (!in.atEnd()) {
        tag.polygon = in.vx();
        tag.tag = in.u2();
        layer.polygonTags.push_back(tag);
    }
}

void readChunk(LwoByteReader& in, ParseState& state, uint32_t id)
{
    switch (id) {
    case lwoId("LAYR"): readLayer(in, state); break;
    case lwoId("TAGS"): readTags(in, state); break;
    case lwoId("PNTS"): readPoints(in, state.layer()); break;
    case lwoId("BBOX"): readBoundingBox(in, state.layer()); break;
    case lwoId("VMAP"): readVMap(in, state.layer()); break;
    case lwoId("VMAD"): readVMad(in, state.layer()); break;
    case lwoId("POLS"): readPolygons(in, state.layer()); break;
    case lwoId("PTAG"): readPolygonTags(in, state.layer()); break;
    case lwoId("SURF"):
        // Called only for its check: a surface goes to the shared list, yet it still needs a layer
        // before it.
        state.layer();
        state.surfaces->push_back(lwoReadSurface(in));
        // Counted after reading, because the number of blocks is known only then.
        state.count(sizeof(lwoSurface) + state.surfaces->back()->blocks.size() * sizeof(lwoBlock));
        break;
    case lwoId("ENVL"): {
        lwoLayer& layer = state.layer();
        layer.envelopes.push_back(lwoReadEnvelope(in)); // put to the front once the parse is done
        break;
    }
    case lwoId("CLIP"): {
        lwoLayer& layer = state.layer();
        // A null clip is dropped and takes no position, so the clips after it move down in the
        // numbering lwoGetClip uses.
        if (std::shared_ptr<lwoClip> clip = lwoReadClip(in))
            layer.clips.push_back(std::move(clip));
        break;
    }
    default: break; // skipped by its size
    }
}

// Each layer gets the object's tags and surfaces; layers after the first are processed with
// the first layer's vertex maps, discontinuous maps, clips and envelopes, then get their own
// back (with the maps their processing generated).
// Each layer's processing looks at every surface, tag and borrowed map once: many layers
// with many of those would cost their product, so that product is bounded by the data.
bool affordable(const lwoObject& object, const ParseState& state, size_t dataSize)
{
    // Needs at least one layer, which parse checks first.
    const lwoLayer& first = *object.layers.front();
    const double perLayer = double(state.surfaces->size() + state.tags->size() + first.vmaps.size() +
                                   first.vmads.size() + first.clips.size() + first.envelopes.size());
    // Computed in double so the product cannot wrap. For a 100000-byte file the limit is 6400000 +
    // 1048576 = 7448576: 1000 layers with 1000 shared items pass, 10000 such layers do not.
    return double(object.layers.size()) * perLayer <= 64.0 * double(dataSize) + double(1 << 20);
}

// The texture maps a layer's processing generated (those from position `from` on) count
// against the parse's record budget like the records the chunks made.
void countGeneratedMaps(ParseState& state, const lwoLayer& layer, size_t from)
{
    for (size_t i = from; i < layer.vmaps.size(); ++i)
        state.count(sizeof(lwoVMap) + layer.vmaps[i]->points.size() * sizeof(uint32_t) +
                    layer.vmaps[i]->values.size() * sizeof(float));
}

int postProcess(lwoObject& object, ParseState& state, const std::string& name)
{
    // The first layer must be processed before the others, since the maps generated for it are
    // among those they borrow.
    lwoLayer& first = *object.layers.front();
    for (size_t i = 0; i < object.layers.size(); ++i) {
        lwoLayer& layer = *object.layers[i];
        layer.tags = state.tags;
        layer.surfaces = state.surfaces;
        if (i == 0) {
            const size_t before = layer.vmaps.size();
            const int result = lwoPostProcessLayer(layer, name, 0);
            if (result != lwoSuccess)
                return result;
            countGeneratedMaps(state, layer, before);
            continue;
        }
        // The layer's own lists are set aside before the borrowed ones overwrite them. Borrowing
        // copies the lists of pointers, not the maps themselves.
        auto vmaps = std::move(layer.vmaps);
        auto vmads = std::move(layer.vmads);
        auto clips = std::move(layer.clips);
        auto envelopes = std::move(layer.envelopes);
        layer.vmaps = first.vmaps;
        layer.vmads = first.vmads;
        layer.clips = first.clips;
        layer.envelopes = first.envelopes;
        const int result = lwoPostProcessLayer(layer, name, int(i));
        // Generated maps follow the borrowed ones: if the first layer has 5 maps and processing
        // leaves 6, the one at position 5 is new and joins the layer's own. This holds only while
        // processing appends to vmaps and leaves the front alone.
        countGeneratedMaps(state, layer, first.vmaps.size());
        vmaps.insert(vmaps.end(), std::make_move_iterator(layer.vmaps.begin() + long(first.vmaps.size())),
                     std::make_move_iterator(layer.vmaps.end()));
        // The layer's polygons and corner entries may still point into maps that the first layer
        // owns, so the first layer must live as long as they are used.
        layer.vmaps = std::move(vmaps);
        layer.vmads = std::move(vmads);
        layer.clips = std::move(clips);
        layer.envelopes = std::move(envelopes);
        // Tested only after the layer has its own lists back.
        if (result != lwoSuccess)
            return result;
    }
    return lwoSuccess;
}

lwoObjectPtr parse(const lwoSource& source, const std::string& name)
{
    LwoByteReader in(source.data, source.size);
    if (in.id4() != lwoId("FORM"))
        throw lwoReadError{lwoFailure};
    const uint32_t formSize = in.u4();
    in.enter(formSize);
    if (in.id4() != lwoId("LWO2"))
        throw lwoReadError{lwoFailure};

    auto object = std::make_unique<lwoObject>();
    ParseState state{*object};
    // A 1000-byte file may make 32000 + 1048576 = 1080576 bytes of counted records.
    state.recordBudget = 32 * source.size + (size_t(1) << 20);
    while (!in.atEnd()) {
        const uint32_t id = in.id4();
        const uint32_t size = in.u4();
        in.enter(size);
        readChunk(in, state, id);
        // Chunks are padded to an even length and the size leaves out the pad byte, so a 5-byte
        // chunk takes up 6.
        in.leave(size % 2 != 0);
    }
    if (object->layers.empty())
        throw lwoReadError{lwoFailure};
    // Must precede post-processing, where the first map of a name wins: after the turn, that is
    // the one read last. Likewise lwoGetEnvelope finds the latest of several envelopes with one
    // index.
    for (auto& layer : object->layers) {
        std::reverse(layer->vmads.begin(), layer->vmads.end());
        std::reverse(layer->envelopes.begin(), layer->envelopes.end());
    }
    if (!affordable(*object, state, source.size))
        throw lwoReadError{lwoFailure};
    const int result = postProcess(*object, state, name);
    if (result != lwoSuccess)
        throw lwoReadError{result};
    return object;
}

} // namespace

std::string lwoIdText(uint32_t id)
{
    std::string text(4, ' ');
    // The highest byte comes first: 0x46414345 gives "FACE".
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char(id >> (24 - 8 * i));
    return text;
}

lwoObjectPtr lwoParse(const lwoSource& source, const std::string& name, int* result)
{
    int code = lwoSuccess;
    lwoObjectPtr object;
    try {
        // When parse throws, this assignment never happens, so the caller gets null and no
        // half-read object. Exceptions other than the two kinds caught below pass through.
        object = parse(source, name);
    } catch (const lwoReadError& error) {
        code = error.code;
    } catch (const std::bad_alloc&) {
        code = lwoMemoryError;
    }
    if (result)
        *result = code;
    return object;
}

lwoObjectPtr lwoLoadFromMemory(const std::string& name, const void* bytes, size_t size, int* result)
{
    if (!bytes) {
        if (result)
            *result = lwoFailure;
        return nullptr;
    }
    // The name ends up in the layers: post-processing names them "name:0", "name:1" and so on, in
    // place of the names read from LAYR.
    return lwoParse(lwoSource{static_cast<const uint8_t*>(bytes), size}, name, result);
}

lwoObjectPtr lwoLoadFromFile(const std::string& path, int* result)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reports lwoFailure; lwoFileError is kept for a stream gone bad
    // after opening.
    if (!file) {
        if (result)
            *result = lwoFailure;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        if (result)
            *result = lwoFileError;
        return nullptr;
    }
    return lwoParse(lwoSource{bytes.data(), bytes.size()}, path, result);
}

void lwoFreeObject(lwoObjectPtr& object)
{
    // Leaves the caller's pointer null, so a second call does nothing.
    object.reset();
}

void lwoPrintError(int code)
{
    // Success prints nothing, and the messages go to stdout, not stderr.
    switch (code) {
    case lwoSuccess: return;
    case lwoFailure: std::fputs("ERROR: GENERIC FAILURE\n", stdout); return;
    case lwoWrongChunk: std::fputs("ERROR: WRONG LWO CHUNK\n", stdout); return;
    case lwoMemoryError: std::fputs("ERROR: MEMORY ALLOCATION ERROR\n", stdout); return;
    case lwoEndOfFile: std::fputs("ERROR: END OF FILE\n", stdout); return;
    case lwoFileError: std::fputs("ERROR: FILE ERROR\n", stdout); return;
    default: std::fputs("ERROR: UNKNOWN ERROR CONDITION\n", stdout); return;
    }
}
