// The LWO2 reader on objects made by the project's writer: chunk and field layout, list
// orders, and malformed input (every failure a null object with the right code).
#include "SG/mesh/lwo/LwoReader.h"
#include "SG/support/LwoFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using Show::LwoBytes;
using Show::LwoWriter;

namespace {

// The result of one load: the object, which is null on failure, and the code the reader wrote.
// Both tables below are judged from this pair.
struct Parsed {
    lwoObjectPtr object;
    // Starts at a value that no case expects, so a load that left the code unwritten would fail
    // the comparison with lwoSuccess or an error code.
    int code = 42;
    // Dereferences object, so the caller must first know that the load succeeded. A position past
    // the last layer throws from at() instead of reading outside the vector.
    const lwoLayer& layer(size_t i = 0) const { return *object->layers.at(i); }
};

// The name takes the place of a file path: the reader builds the layer names from it, which is why
// LayersNamedByObjectAndPosition expects "file.lwo:0".
Parsed parse(const std::vector<uint8_t>& bytes, const std::string& name = "file.lwo")
{
    Parsed p;
    p.object = lwoLoadFromMemory(name, bytes.data(), bytes.size(), &p.code);
    return p;
}

// Three point indices per triangle, as the reader splits larger polygons: one quad gives six
// entries.
std::vector<uint32_t> corners(const lwoLayer& layer)
{
    return layer.cornerPoints;
}

// A layer with a triangle, for objects that need one to be valid.
LwoWriter& triangleLayer(LwoWriter& w)
{
    // Points 0 to 3 exist, so 4 is the first corner index out of range, which CornerBeyondPoints
    // uses. Handing back the writer lets a case append its own chunks in the same expression.
    return w.layer(0, "t").points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
}

// One valid object and what must be found in it. The bytes come from a function, so an object is
// built when its test runs and not while the static table is set up.
struct ReaderCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    // Runs after the test has asserted that the object is not null, so a check may use layer()
    // straight away.
    std::function<void(const Parsed&)> check;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

const ReaderCase kReaderCases[] = {
    {"PolygonFlagBitsDropped",
     [] {
         LwoWriter w;
         // The flags sit above the ten bits of the corner count: 0x20 << 10 | 4 = 0x8004. Taken
         // whole as a count, the word would ask for 32772 corners and run out of the chunk.
         return triangleLayer(w).polygons({{0, 1, 3, 2}}, 0x20).bytes(); // word 0x8004
     },
     [](const Parsed& p) { // the quad, triangulated
         // The fan starts at the first corner: 0,1,3,2 becomes (0,1,3) and (0,3,2).
         EXPECT_EQ(corners(p.layer()), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
     }},
    {"FourByteVXTakesLow24Bits",
     [] {
         LwoWriter w;
         triangleLayer(w);
         // Long and short indices are mixed in one polygon, so a wrong width for the first would
         // also shift the two that follow.
         return w.chunk("POLS", LwoBytes().id("FACE").u2(3).vx4(2).vx(1).vx4(0)).bytes();
     },
     [](const Parsed& p) { EXPECT_EQ(corners(p.layer()), (std::vector<uint32_t>{2, 1, 0})); }},
    {"TextsPaddedToEven",
     [] {
         LwoWriter w;
         // With its closing zero "ab" takes 3 bytes and is padded to 4, "abc" takes 4 and needs no
         // pad, "" takes 1 and is padded to 2. A wrong pad rule would shift the texts behind it.
         return w.tags({"ab", "abc", "", "x"}).layer(0, "").bytes();
     },
     [](const Parsed& p) {
         EXPECT_EQ(*p.layer().tags, (std::vector<std::string>{"ab", "abc", "", "x"}));
     }},
    {"OddChunkPadSkipped",
     [] {
         LwoWriter w;
         // The unknown chunk has 3 bytes of content and one pad byte that its size does not count.
         // If the pad were not stepped over, the next chunk id would be read one byte early and
         // the points lost.
         w.layer(0, "").chunk("ZZZZ", LwoBytes().u1(7).u1(7).u1(7));
         return w.points({{1, 2, 3}}).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.layer().points.count, 1u);
         EXPECT_EQ(p.layer().points.positions[2], 3.0f);
     }},
    {"PatchPolygonsSkipped",
     [] {
         LwoWriter w;
         // The trailing single byte is no whole polygon, so this chunk passes only if its content
         // is skipped by size and not parsed.
         triangleLayer(w).chunk("POLS", LwoBytes().id("PTCH").u2(3).vx(0).vx(1).vx(2).u1(9));
         return w.polygons({{0, 1, 2}}).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.layer().polygons.size(), 1u);
         EXPECT_EQ(corners(p.layer()), (std::vector<uint32_t>{0, 1, 2}));
     }},
    {"TagsBeforeLayerMakeOneLayer",
     [] {
         LwoWriter w;
         // The tags arrive when no layer exists yet. They must not bring a layer of their own into
         // being, or "first" would be the second in the list.
         return w.tags({"a"}).layer(3, "first").points({{0, 0, 0}}).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.object->layers.size(), 1u);
         EXPECT_EQ(p.layer().number, 3);
         EXPECT_EQ(p.layer().points.count, 1u);
     }},
    {"ClipKeepsFileNameOnly",
     [] {
         LwoWriter w;
         // The number given to clip() is the index that lookups use; it is independent of the
         // position in the list.
         return w.layer(0, "").clip(1, "a/b/c.png").clip(2, "d.png")
             .chunk("CLIP", LwoBytes().u4(3).subChunk("XREF", LwoBytes().u4(1))) // no file: dropped
             .bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.layer().clips.size(), 2u);
         EXPECT_EQ(p.layer().clips[0]->fileName, "c.png");
         EXPECT_EQ(p.layer().clips[1]->fileName, "d.png");
         // Index 2 stands at position 1: the lookup compares the stored index and does not
         // subscript the list.
         EXPECT_EQ(lwoGetClip(p.layer(), 2)->index, 2u);
         EXPECT_EQ(lwoGetClipByName(p.layer(), "c.png")->index, 1u);
     }},
    {"EnvelopeKeysTakeEverySpanShape",
     [] {
         LwoBytes body;
         // The envelope has index 5, under which it is looked up below. TYPE holds two bytes, and
         // the check reads the second, 3.
         body.vx(5).subChunk("TYPE", LwoBytes().u1(2).u1(3)).subChunk("PRE ", LwoBytes().u2(1));
         body.subChunk("SPAN", LwoBytes().id("STEP")); // before any key: shapes nothing
         const char* shapes[] = {"TCB ", "HERM", "BEZI", "BEZ2", "LINE", "STEP"};
         // Number of floats that follow each shape, in the order of shapes. The check repeats both
         // tables and must be changed together with them.
         const int counts[] = {3, 2, 2, 4, 0, 0};
         for (int s = 0; s < 6; ++s) {
             // Key s has time s and value 10 * s. The SPAN written after it belongs to this key,
             // the last one read so far.
             body.subChunk("KEY ", LwoBytes().f4(float(s)).f4(float(10 * s)));
             LwoBytes span;
             // Parameters count up from s + 1, so a value landing on the wrong key shows: BEZ2,
             // with s = 3, gets 4, 5, 6, 7.
             span.id(shapes[s]);
             for (int k = 0; k < counts[s]; ++k)
                 span.f4(float(s + k + 1));
             body.subChunk("SPAN", span);
         }
         body.subChunk("NAME", LwoBytes().s0("x"));
         LwoWriter w;
         // The second envelope has an index and nothing else, which is still a valid chunk.
         return w.layer(0, "").chunk("ENVL", body).chunk("ENVL", LwoBytes().vx(6)).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.layer().envelopes.size(), 2u);
         EXPECT_EQ(p.layer().envelopes[0]->index, 6u); // the later envelope stands first
         const lwoEnvelope& e = *lwoGetEnvelope(p.layer(), 5);
         EXPECT_EQ(e.type[1], 3);
         EXPECT_EQ(e.pre, 1);
         // Asserted, because the loop subscripts six keys.
         ASSERT_EQ(e.keys.size(), 6u);
         const char* shapes[] = {"TCB ", "HERM", "BEZI", "BEZ2", "LINE", "STEP"};
         const int counts[] = {3, 2, 2, 4, 0, 0};
         for (int s = 0; s < 6; ++s) {
             const lwoKey& key = e.keys[size_t(s)];
             EXPECT_EQ(lwoIdText(key.shape), shapes[s]);
             EXPECT_EQ(key.value, float(10 * s));
             // Parameters past the shape's own count stay zero: HERM, with s = 1, must read 2, 3,
             // 0, 0, 0, 0.
             for (int k = 0; k < 6; ++k)
                 EXPECT_EQ(key.parameters[k], k < counts[s] ? float(s + k + 1) : 0.0f) << s << " " << k;
         }
     }},
    {"VMadEntriesInReverseFileOrder",
     [] {
         LwoWriter w;
         // An entry is written as point, polygon, values. Here the three points differ while the
         // polygon stays 0, so the order of the entries can be read from the points.
         triangleLayer(w).vmad("TXUV", 2, "one", {{0, 0, {1, 2}}, {1, 0, {3, 4}}, {2, 0, {5, 6}}});
         return w.vmad("WGHT", 5, "two", {{1, 2, {1, 2, 3, 4, 5}}}).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.layer().vmads.size(), 2u);
         // The maps themselves are also in reverse: the one written last stands first.
         EXPECT_EQ(p.layer().vmads[0]->name, "two");
         const lwoVMadEntry& wide = p.layer().vmads[0]->entries.at(0);
         EXPECT_EQ(wide.values[3], 4.0f); // four of five values kept
         EXPECT_EQ(wide.polygon, 2u);
         const auto& entries = p.layer().vmads[1]->entries;
         // Reversed, the entry of point 2 comes first, and the first one written, with values 1
         // and 2, comes last.
         ASSERT_EQ(entries.size(), 3u);
         EXPECT_EQ(entries[0].point, 2u);
         EXPECT_EQ(entries[2].values[1], 2.0f);
     }},
    {"LayersNamedByObjectAndPosition",
     [] {
         LwoWriter w;
         // The second layer names layer 0 as its parent; the first gives no parent.
         return w.layer(0, "front").layer(1, "back", 0).bytes();
     },
     [](const Parsed& p) {
         ASSERT_EQ(p.object->layers.size(), 2u);
         // The names come from the object name and the position; the texts "front" and "back" do
         // not appear in them.
         EXPECT_EQ(p.layer(0).name, "file.lwo:0");
         EXPECT_EQ(p.layer(1).name, "file.lwo:1");
         EXPECT_EQ(p.layer(1).parent, 0);
         // 0xFFFF marks a layer without a parent. Zero could not serve, as it is a valid parent
         // number, seen one line above.
         EXPECT_EQ(p.layer(0).parent, 0xFFFF);
     }},
    {"ShortLayerKeepsDefaults",
     [] {
         LwoWriter w;
         // Eight bytes: number, flags and one of the three pivot floats. The chunk ends there, so
         // the remaining pivot values, the name and the parent are absent.
         return w.chunk("LAYR", LwoBytes().u2(7).u2(1).f4(2)).bytes();
     },
     [](const Parsed& p) {
         EXPECT_EQ(p.layer().number, 7);
         EXPECT_EQ(p.layer().pivot[0], 2.0f);
         EXPECT_EQ(p.layer().pivot[1], 0.0f);
         EXPECT_EQ(p.layer().parent, 0xFFFF);
     }},
    {"EmptyListChunksAreEmptyLists",
     [] {
         LwoWriter w;
         w.chunk("TAGS", {}).layer(0, "");
         // Both maps have a type, a dimension and a name, then end where the first entry would
         // start.
         w.chunk("VMAP", LwoBytes().id("TXUV").u2(2).s0("uv")).chunk("VMAD", LwoBytes().id("TXUV").u2(2).s0("uv"));
         return w.chunk("POLS", LwoBytes().id("FACE")).chunk("PTAG", LwoBytes().id("SURF")).bytes();
     },
     [](const Parsed& p) {
         EXPECT_TRUE(p.layer().tags->empty());
         // An empty map is still listed, with no entries; at() would throw if it had been dropped.
         EXPECT_EQ(p.layer().vmaps.at(0)->count, 0u);
         EXPECT_TRUE(p.layer().vmads.at(0)->entries.empty());
         EXPECT_TRUE(p.layer().polygons.empty());
         EXPECT_TRUE(p.layer().polygonTags.empty());
     }},
    {"FourByteVXInsideAMapCountsFour",
     [] {
         LwoWriter w;
         triangleLayer(w);
         // The first entry takes 4 + 8 bytes and the second 2 + 8. The second is found only if the
         // long index moves the reader on by four.
         return w.chunk("VMAP", LwoBytes().id("TXUV").u2(2).s0("uv").vx4(1).f4(0.5f).f4(0.25f).vx(2).f4(1).f4(1))
             .bytes();
     },
     [](const Parsed& p) {
         const lwoVMap& map = *p.layer().vmaps.at(0);
         ASSERT_EQ(map.count, 2u);
         EXPECT_EQ(map.points[0], 1u);
         EXPECT_EQ(map.value(0, 1), 0.25f);
         EXPECT_EQ(map.value(1, 0), 1.0f);
         EXPECT_EQ(map.value(2, 0), 0.0f); // beyond the entries
         EXPECT_EQ(map.value(0, 2), 0.0f); // beyond the dimension
     }},
    {"OutOfRangePolygonTagsIgnored",
     [] {
         LwoWriter w;
         // One tag and one polygon, so index 0 is the only valid one for both.
         w.tags({"S"});
         triangleLayer(w).polygons({{0, 1, 2}});
         Show::LwoSurfaceDesc s;
         s.name = "S";
         // Pairs are polygon, then tag. Polygon 5 and tag 9 do not exist, and the good pair comes
         // last, so a bad pair must not end the chunk. SURF follows PTAG, so the surface can be
         // tied to the polygon only once both have been read.
         return w.polygonTags("SURF", {{5, 0}, {0, 9}, {0, 0}}).surface(s).bytes();
     },
     [](const Parsed& p) {
         ASSERT_NE(p.layer().polygons.at(0).surface, nullptr);
         EXPECT_EQ(p.layer().polygons[0].surface->name, "S");
     }},
    {"SurfaceFieldsAndBlocks",
     [] {
         Show::LwoSurfaceDesc s;
         s.name = "Glass";
         s.source = "Base";
         s.transparency = 0.5f;
         Show::LwoImageMapDesc map;
         map.projection = 1;
         map.axis = 3;
         // Too large for the two-byte index form, whose first byte cannot be 0xFF, so this one
         // takes four bytes.
         map.image = 0xFF01;
         map.centre = {1, 2, 3};
         s.imageMaps.push_back(map);
         // These follow the fields the writer makes itself. The procedural block has its axis
         // inside the PROC header, while VALU and FUNC are beside it. In the gradient block one
         // IKEY comes before the keys and one after: the later one counts, cut to the number of
         // keys.
         s.extraSubChunks
             .subChunk("SIDE", LwoBytes().u2(3))
             .subChunk("COLR", LwoBytes().f4(0.5f)) // short: the rest stays as it was
             .subChunk("BLOK", LwoBytes().subChunk("PROC", LwoBytes().s0("").subChunk("AXIS", LwoBytes().u2(1)))
                                   .subChunk("VALU", LwoBytes().f4(1).f4(2).f4(3).f4(4))
                                   .subChunk("FUNC", LwoBytes().s0("Turb").u1(1).u1(2)))
             .subChunk("BLOK", LwoBytes().subChunk("GRAD", LwoBytes().s0("\x80"))
                                   .subChunk("IKEY", LwoBytes().u2(1))
                                   .subChunk("FKEY", LwoBytes().f4(0).f4(1).f4(1).f4(2))
                                   .subChunk("IKEY", LwoBytes().u2(5).u2(6).u2(7)));
         LwoWriter w;
         return w.layer(0, "").surface(s).bytes();
     },
     [](const Parsed& p) {
         // The lookup gives null for an unknown name, and this line dereferences it at once, so
         // the surface must exist.
         const lwoSurface& s = *lwoGetSurfaceByName(p.layer(), "Glass");
         EXPECT_EQ(s.source, "Base");
         EXPECT_EQ(s.transparency.value, 0.5f);
         EXPECT_EQ(s.transparency.envelope, 0);
         EXPECT_EQ(s.diffuse.value, 1.0f);
         EXPECT_EQ(s.sidedness, 3);
         EXPECT_EQ(s.colour.v[0], 0.5f);
         EXPECT_EQ(s.colour.v[1], 0.8f); // as the full COLR before left it
         EXPECT_EQ(s.colour.envelope, 0);
         // The image map block comes first, then the two from extraSubChunks in the order they
         // were added.
         ASSERT_EQ(s.blocks.size(), 3u);
         const lwoImageMap& image = s.blocks[0].imageMap;
         EXPECT_EQ(lwoIdText(s.blocks[0].channel), "COLR");
         EXPECT_EQ(image.projection, 1);
         EXPECT_EQ(image.axis, 3);
         EXPECT_EQ(image.image, 0xFF01u);
         EXPECT_EQ(image.textureMap.centre.v[2], 3.0f);
         EXPECT_EQ(image.textureMapName, ""); // no polygon uses it: no map is generated
         const lwoProcedural& proc = s.blocks[1].procedural;
         EXPECT_EQ(s.blocks[1].axis, 1); // from the block header
         EXPECT_EQ(proc.values[2], 3.0f);
         EXPECT_EQ(proc.algorithm, "Turb");
         EXPECT_EQ(proc.data, (std::vector<uint8_t>{1, 2}));
         const lwoGradient& grad = s.blocks[2].gradient;
         // The list is flat, with two floats to a key: FKEY's four floats are two keys, hence two
         // interpolations below.
         EXPECT_EQ(grad.keys.size(), 4u);
         EXPECT_EQ(grad.interpolations, (std::vector<uint16_t>{5, 6})); // one per key
     }},
    // Hostile: 68 KB naming four million layer-surface pairs. A projection map is made only
    // where a surface has polygons, so none at all here (once 8 s and 600 MB of empty maps).
    {"EmptyLayersGetNoProjectionMaps", [] { return LwoFixtures::emptyLayersWithProjectedSurfaces(4096, 1024); },
     [](const Parsed& p) {
         // 4096 layers times 1024 surfaces is 4,194,304 pairs, which the reader accepts;
         // ManyLayersTimesManySurfaces has 25,000,000 and is refused.
         ASSERT_EQ(p.object->layers.size(), 4096u);
         size_t maps = 0;
         for (const auto& layer : p.object->layers)
             maps += layer->vmaps.size();
         EXPECT_EQ(maps, 0u);
         EXPECT_EQ(p.layer().surfaces->size(), 1024u);
     }},
};

class LwoReaderTest : public testing::TestWithParam<ReaderCase> {};

// The assertion on the object comes before the check, which dereferences it; the code is printed
// to show why a load failed.
TEST_P(LwoReaderTest, Reads)
{
    const Parsed p = parse(GetParam().bytes());
    ASSERT_TRUE(p.object) << "code " << p.code;
    EXPECT_EQ(p.code, lwoSuccess);
    GetParam().check(p);
}

// The case name becomes part of the test name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layout, LwoReaderTest, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& c) { return c.param.name; });

// Malformed objects: each is a small valid object with one fault.
struct BadCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    // The code the load must report. In this table lwoEndOfFile stands for content that runs past
    // what encloses it, and lwoFailure mostly for a wrong or inconsistent object.
    int code;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// Overwrites bytes 4 to 7, the big-endian FORM size, so the input needs at least 8 bytes. The
// shifts are 24, 16, 8 and 0: size 0x0102 is written as 00 00 01 02. The vector is taken by value,
// so the caller's copy stays as it was.
std::vector<uint8_t> withFormSize(std::vector<uint8_t> bytes, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + size_t(i)] = uint8_t(size >> (24 - 8 * i));
    return bytes;
}

// The FORM size does not count its own 8-byte header, so b.size() - 8 is correct and
// FormLongerThanData's b.size() - 7 claims one byte too many. Byte 0 belongs to the FORM id and
// byte 11 is the last of the type LWO2.
const BadCase kBadCases[] = {
    {"NotAForm", [] { auto b = LwoWriter().layer(0, "").bytes(); b[0] = 'X'; return b; }, lwoFailure},
    {"NotLWO2", [] { auto b = LwoWriter().layer(0, "").bytes(); b[11] = 'B'; return b; }, lwoFailure},
    {"NoLayer", [] { return LwoWriter().chunk("ZZZZ", LwoBytes().u2(1)).bytes(); }, lwoFailure},
    {"PointsBeforeLayer", [] { return LwoWriter().points({{0, 0, 0}}).bytes(); }, lwoFailure},
    {"FormLongerThanData",
     [] { auto b = LwoWriter().layer(0, "").bytes(); return withFormSize(b, uint32_t(b.size() - 7)); },
     lwoEndOfFile},
    {"ChunkOutsideForm",
     [] {
         // One point is 12 bytes, and the FORM is made 4 bytes shorter, so the last float lies
         // outside it. Those bytes are still in memory: the limit must be the enclosing chunk, not
         // the buffer.
         auto b = LwoWriter().layer(0, "").points({{0, 0, 0}}).bytes();
         return withFormSize(b, uint32_t(b.size() - 8 - 4)); // PNTS now ends beyond the FORM
     },
     lwoEndOfFile},
    {"SubChunkOutsideSurface",
     [] {
         // The sub-chunk header is written by hand because its size must be wrong: DIFF claims 40
         // bytes and 4 follow.
         return LwoWriter().layer(0, "")
             .chunk("SURF", LwoBytes().s0("S").s0("").id("DIFF").u2(40).f4(1))
             .bytes();
     },
     lwoEndOfFile},
    {"BlockHeaderLongerThanBlock",
     [] {
         Show::LwoSurfaceDesc s;
         // The IMAP header claims 30 bytes, but the block ends after the 2 bytes of "x" and its
         // zero.
         s.extraSubChunks.subChunk("BLOK", LwoBytes().id("IMAP").u2(30).s0("x"));
         return LwoWriter().layer(0, "").surface(s).bytes();
     },
     lwoEndOfFile},
    {"TextUnterminated", [] { return LwoWriter().chunk("TAGS", LwoBytes().id("abcd")).layer(0, "").bytes(); },
     lwoEndOfFile},
    {"PolygonCutByChunkEnd",
     [] {
         LwoWriter w;
         // The count promises three corners and the chunk ends after two.
         return triangleLayer(w).chunk("POLS", LwoBytes().id("FACE").u2(3).vx(0).vx(1)).bytes();
     },
     lwoEndOfFile},
    {"MapEntryCutByChunkEnd",
     [] {
         LwoWriter w;
         // With dimension 2 an entry needs two floats after its index; one is there.
         return triangleLayer(w).chunk("VMAP", LwoBytes().id("TXUV").u2(2).s0("uv").vx(0).f4(1)).bytes();
     },
     lwoEndOfFile},
    {"TagPairCut",
     [] { return LwoWriter().layer(0, "").chunk("PTAG", LwoBytes().id("SURF").vx(0)).bytes(); },
     lwoEndOfFile},
    {"VMapNameOutsideChunk",
     [] { return LwoWriter().layer(0, "").chunk("VMAP", LwoBytes().id("TXUV").u2(2).id("uvuv")).bytes(); },
     lwoEndOfFile},
    {"ShortBoundingBox",
     [] { return LwoWriter().layer(0, "").chunk("BBOX", LwoBytes().f4(0).f4(0)).bytes(); },
     lwoEndOfFile},
    {"UnknownSpanShape",
     [] {
         // A key must come first, as a SPAN before any key shapes nothing. This is the one case
         // here that expects lwoWrongChunk.
         return LwoWriter().layer(0, "")
             .chunk("ENVL", LwoBytes().vx(1).subChunk("KEY ", LwoBytes().f4(0).f4(0)).subChunk("SPAN", LwoBytes().id("WAVE")))
             .bytes();
     },
     lwoWrongChunk},
    {"CornerBeyondPoints",
     [] {
         LwoWriter w;
         return triangleLayer(w).polygons({{0, 1, 4}}).bytes();
     },
     lwoFailure},
    {"ManyLayersTimesManySurfaces", // each layer would look at every surface
     [] {
         LwoWriter w;
         // 5000 layers and 5000 surfaces make 25,000,000 pairs from a small file.
         for (int i = 0; i < 5000; ++i)
             w.layer(0, "");
         for (int i = 0; i < 5000; ++i)
             w.chunk("SURF", LwoBytes().s0("").s0(""));
         return w.bytes();
     },
     lwoFailure},
    {"ManySmallSurfacesWithBlocks", // 24 bytes each in the file, about 900 in memory
     [] {
         LwoWriter w;
         w.layer(0, "");
         // The 24 bytes are 8 of SURF header, 2 + 2 for the empty texts and 6 + 6 for the two
         // sub-chunk headers. 60000 of them make about 1.4 MB of file and some 54 MB of memory.
         const LwoBytes block = LwoBytes().subChunk("BLOK", LwoBytes().subChunk("GRAD", {}));
         for (int i = 0; i < 60000; ++i)
             w.chunk("SURF", LwoBytes().s0("").s0("").append(block));
         return w.bytes();
     },
     lwoMemoryError},
    {"CornerBeyondReplacedPoints",
     [] {
         LwoWriter w;
         // Corner 3 is valid while four points stand, then the second PNTS leaves three. Corners
         // must therefore be checked against the points that remain at the end.
         return triangleLayer(w).polygons({{0, 1, 3}}).points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).bytes();
     },
     lwoFailure},
};

class LwoBadInputTest : public testing::TestWithParam<BadCase> {};

// The object must be null as well as the code right, so a half-read object is not handed out.
TEST_P(LwoBadInputTest, FailsWithItsCode)
{
    const Parsed p = parse(GetParam().bytes());
    EXPECT_FALSE(p.object);
    EXPECT_EQ(p.code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Malformed, LwoBadInputTest, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& c) { return c.param.name; });

// Cuts each fixture after every possible number of bytes. The first load keeps the old FORM size,
// which then claims more than is there and must fail, down to an empty input.
TEST(LwoReader, EveryCutOfEveryFixtureFailsCleanly)
{
    for (const auto& [name, bytes] : LwoFixtures::seeds()) {
        for (size_t keep = 0; keep < bytes.size(); ++keep) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(keep));
            EXPECT_FALSE(parse(cut).object) << name << " cut to " << keep;
            // The FORM size made to match the cut: the chunk that is cut fails.
            if (keep >= 12) {
                // With a matching size the cut may fall between two chunks and leave a shorter but
                // valid object, so success is allowed here. A failure must be one of the two codes
                // for cut or incomplete input. Below 12 bytes the FORM header itself is not whole.
                const Parsed p = parse(withFormSize(cut, uint32_t(keep - 8)));
                if (p.object)
                    EXPECT_EQ(p.code, lwoSuccess);
                else
                    EXPECT_TRUE(p.code == lwoEndOfFile || p.code == lwoFailure) << name << " " << keep;
            }
        }
        // The uncut fixture loads, so the failures above come from the cut.
        EXPECT_TRUE(parse(bytes).object) << name;
    }
}

TEST(LwoReader, FileAndMemoryAgreeAndErrorsPrint)
{
    const std::vector<uint8_t> bytes = LwoFixtures::cube().bytes();
    // The process id keeps test processes that run at the same time from sharing one file.
    const std::string path = testing::TempDir() + "lwo_reader_" + std::to_string(::getpid()) + ".lwo";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    int code = 0;
    lwoObjectPtr object = lwoLoadFromFile(path, &code);
    // Removed before the first assertion on the load, so a failure leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(object);
    // The layer is named by the path exactly as passed, directory included.
    EXPECT_EQ(object->layers[0]->name, path + ":0");
    EXPECT_EQ(object->layers[0]->cornerPoints, parse(bytes).layer().cornerPoints);
    lwoFreeObject(object);
    // lwoFreeObject also empties the caller's pointer.
    EXPECT_FALSE(object);
    EXPECT_FALSE(lwoLoadFromFile(path + ".missing", &code));
    // The code still held the result of the good load, so the failed one must have written it.
    EXPECT_EQ(code, lwoFailure);

    testing::internal::CaptureStdout();
    // Seven codes give six lines: success prints nothing, and 7, which is no known code, gets the
    // last text.
    for (int c : {1, 0, -1, -2, -3, -4, 7})
        lwoPrintError(c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: GENERIC FAILURE\nERROR: WRONG LWO CHUNK\nERROR: MEMORY ALLOCATION ERROR\n"
              "ERROR: END OF FILE\nERROR: FILE ERROR\nERROR: UNKNOWN ERROR CONDITION\n");
}

} // namespace

namespace {

TEST(LwoReader, OfferedLookups)
{
    Show::LwoSurfaceDesc a, b;
    a.name = "A";
    b.name = "B";
    LwoWriter w;
    // Tag "x" is there twice, as is surface "A" below, to show which duplicate a lookup returns.
    w.tags({"x", "y", "x"}).layer(0, "").points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).polygons({{0, 1, 2}});
    w.surface(a).surface(b).surface(a);
    const Parsed p = parse(w.bytes());
    ASSERT_TRUE(p.object);
    const lwoLayer& layer = p.layer();
    // The first match wins; a text that is absent gives -1, while the lookups that return pointers
    // give null.
    EXPECT_EQ(lwoGetTagIndex(layer, "x"), 0);
    EXPECT_EQ(lwoGetTagIndex(layer, "z"), -1);
    EXPECT_EQ(*lwoGetTag(layer, 1), "y");
    EXPECT_EQ(lwoGetTag(layer, 3), nullptr);
    EXPECT_EQ(lwoGetSurface(layer, 1)->name, "B");
    // Three surfaces were written, duplicates included, so 3 is the first position past the end.
    EXPECT_EQ(lwoGetSurface(layer, 3), nullptr);
    EXPECT_EQ(lwoGetSurfaceByName(layer, "A"), lwoGetSurface(layer, 0)); // the first of the name
    EXPECT_EQ(lwoGetPolygon(layer, 0), &layer.polygons[0]);
    EXPECT_EQ(lwoGetPolygon(layer, 1), nullptr);
    EXPECT_EQ(lwoGetEnvelope(layer, 1), nullptr);
    EXPECT_EQ(lwoGetClip(layer, 0), nullptr);
    // The new layer is appended to the object, which owns it; the returned pointer is valid only
    // while the object keeps that layer.
    lwoLayer* made = lwoCreateLayer(*p.object, "made");
    EXPECT_EQ(made->name, "made");
    EXPECT_EQ(p.object->layers.back().get(), made);
}

} // namespace
