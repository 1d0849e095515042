// LwoRecords: the plain records an LWO2 object is read into (layers, points, polygons,
// vertex maps, tags, surfaces with their texture blocks, envelopes, clips). Depends on
// nothing else in the player. Lists keep the reader's order: file order, except the
// discontinuous maps, their entries and the envelopes, which stand in reverse file order.
// Records shared by several layers (vertex maps, clips, envelopes, tags, surfaces) are held
// through shared_ptr, so each is freed exactly once with the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Result codes of the reader.
constexpr int lwoSuccess = 1;
constexpr int lwoFailure = 0;       // generic: no source, no record, bad header, no layer
constexpr int lwoWrongChunk = -1;   // wrong chunk type or an unknown envelope span shape
constexpr int lwoMemoryError = -2;  // allocation failure
constexpr int lwoEndOfFile = -3;    // a read past the data or past the enclosing (sub-)chunk
constexpr int lwoFileError = -4;    // the file could not be read

// Four characters packed big-endian, as they stand in the file ("FORM" is 0x464F524D).
constexpr uint32_t lwoId(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}
std::string lwoIdText(uint32_t id);

constexpr int32_t lwoNoEnvelope = -1;

struct lwoValue { // a surface or texture value with its envelope
    float value = 0;
    int32_t envelope = lwoNoEnvelope;
};

struct lwoVector { // three values sharing one envelope
    float v[3] = {0, 0, 0};
    int32_t envelope = lwoNoEnvelope;
};

struct lwoVMap {
    uint32_t type = 0; // TXUV, MNVW, WGHT, PICK, RGB, RGBA, MORF, SPOT, ...
    uint16_t dimension = 0;
    std::string name;
    uint32_t count = 0;           // entries
    std::vector<uint32_t> points; // point index per entry
    std::vector<float> values;    // dimension per entry

    // Value k of entry i; 0 where the map has no such value (few entries, small dimension).
    float value(uint32_t entry, uint32_t k) const
    {
        return entry < count && k < dimension ? values[size_t(entry) * dimension + k] : 0.0f;
    }
};

struct lwoVMadEntry {
    uint32_t point = 0;
    uint32_t polygon = 0;
    float values[4] = {0, 0, 0, 0}; // the first four of the map's dimension
};

struct lwoVMad {
    uint32_t type = 0;
    uint16_t dimension = 0;
    std::string name;
    std::vector<lwoVMadEntry> entries; // reverse file order
};

struct lwoTextureMap {
    lwoVector centre, size, rotation;
    uint16_t falloffType = 0;
    lwoVector falloff;
    std::string referenceObject;
    uint16_t coordinateSystem = 0;
};

struct lwoImageMap {
    uint16_t projection = 0; // 1 planar, 2 cubic, 3 cylindrical, 4 spherical
    uint16_t axis = 0;       // 1 X, 2 Y, 3 Z
    uint32_t image = 0;      // clip index
    uint16_t wrapWidth = 0, wrapHeight = 0;
    lwoValue wrapAmountWidth, wrapAmountHeight;
    std::string textureMapName; // the vertex map the block is painted through
    uint16_t antialiasing = 0;
    float antialiasingStrength = 0;
    uint16_t pixelBlending = 0;
    uint16_t sticky = 0;
    float stickyTime = 0;
    lwoValue amplitude;
    lwoTextureMap textureMap;
};

struct lwoProcedural {
    uint16_t axis = 0;
    float values[3] = {0, 0, 0};
    std::string algorithm;
    std::vector<uint8_t> data; // the rest of FUNC after the name
    lwoTextureMap textureMap;
};

struct lwoGradient {
    std::string parameter, item;
    float start = 0, end = 0;
    uint16_t repeat = 0;
    std::vector<float> keys;              // pairs
    std::vector<uint16_t> interpolations; // at most one per key
};

struct lwoBlock {
    std::string ordinal;
    uint32_t type = 0; // IMAP, PROC, GRAD or other; only the matching member below is filled
    uint32_t channel = 0;
    uint16_t enable = 0;
    uint16_t opacityType = 0;
    lwoValue opacity;
    uint16_t axis = 0;
    lwoImageMap imageMap;
    lwoProcedural procedural;
    lwoGradient gradient;
};

struct lwoSurface {
    std::string name, source;
    lwoVector colour;
    lwoValue diffuse, luminosity, specular, reflection, transparency, translucency, glossiness,
        sharpness, bump, reflectionSeamAngle, reflectionBlur, refractionIndex, refractionBlur,
        colourHighlights, colourFilter, additiveTransparency;
    uint16_t sidedness = 0;
    float maxSmoothingAngle = 0;
    uint16_t reflectionOptions = 0;
    uint32_t reflectionImage = 0;
    uint16_t refractionOptions = 0;
    uint32_t refractionImage = 0;
    uint16_t glowType = 0;
    lwoValue glowIntensity, glowSize;
    uint16_t alphaMode = 0;
    float alphaValue = 0;
    lwoValue vertexColourIntensity;
    uint32_t vertexColourMapType = 0;
    std::string vertexColourMapName;
    std::vector<lwoBlock> blocks; // file order
};

struct lwoKey {
    float time = 0, value = 0;
    uint32_t shape = 0; // TCB, HERM, BEZI, BEZ2, LINE, STEP
    float parameters[6] = {0, 0, 0, 0, 0, 0};
};

struct lwoEnvelope {
    uint32_t index = 0;
    uint8_t type[2] = {0, 0};
    uint16_t pre = 0, post = 0;
    std::vector<lwoKey> keys;
};

struct lwoClip {
    uint32_t index = 0;
    std::string fileName; // without folders
};

struct lwoPolygonTag {
    uint32_t type = 0; // SURF, PART, SMGP or other
    uint32_t polygon = 0;
    uint16_t tag = 0;
};

// A polygon's corners live in the layer's corner arrays, from firstCorner on.
struct lwoPolygon {
    uint16_t count = 0; // corners (the low 10 bits of the stored word)
    bool cut = false;   // one of the triangles a larger polygon became: plane and area are the polygon's
    uint32_t firstCorner = 0;
    float normal[3] = {0, 0, 0};
    float d = 0;
    float twiceArea = 0;
    uint16_t part = 0, smoothingGroup = 0;
    lwoSurface* surface = nullptr;
    const lwoVMap* textureMap = nullptr;
};

struct lwoPoints {
    uint32_t count = 0;
    std::vector<float> positions; // 3 per point
    std::vector<float> normals;   // 3 per point, zero until post-processing
    // The last vertex map of each type in the layer, set by post-processing.
    const lwoVMap *txuv = nullptr, *mnvw = nullptr, *wght = nullptr, *pick = nullptr,
                  *rgb = nullptr, *rgba = nullptr, *morf = nullptr, *spot = nullptr;
};

using lwoTagList = std::vector<std::string>;
using lwoSurfaceList = std::vector<std::unique_ptr<lwoSurface>>;

struct lwoLayer {
    std::string name;
    uint16_t number = 0, flags = 0;
    float pivot[3] = {0, 0, 0};
    uint16_t parent = 0xFFFF; // none
    float boundingBox[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z
    lwoPoints points;
    std::vector<std::shared_ptr<lwoVMap>> vmaps;
    std::vector<std::shared_ptr<lwoVMad>> vmads; // reverse file order
    std::vector<lwoPolygon> polygons;
    // Per corner, indexed from each polygon's firstCorner.
    std::vector<uint32_t> cornerPoints;
    std::vector<uint32_t> cornerEntries;               // entry of the polygon's texture map
    std::vector<lwoVMadEntry*> cornerVMadEntries;       // empty, or one per corner
    std::vector<lwoPolygonTag> polygonTags;
    std::shared_ptr<lwoTagList> tags;         // the object's
    std::shared_ptr<lwoSurfaceList> surfaces; // the object's
    std::vector<std::shared_ptr<lwoClip>> clips;
    std::vector<std::shared_ptr<lwoEnvelope>> envelopes; // reverse file order

    const uint32_t* corners(const lwoPolygon& p) const { return cornerPoints.data() + p.firstCorner; }
    lwoVMadEntry* vmadEntry(const lwoPolygon& p, uint32_t corner) const
    {
        return cornerVMadEntries.empty() ? nullptr : cornerVMadEntries[p.firstCorner + corner];
    }
};

// The object: its layers in file order.
struct lwoObject {
    std::vector<std::unique_ptr<lwoLayer>> layers;
};
using lwoObjectPtr = std::unique_ptr<lwoObject>;
