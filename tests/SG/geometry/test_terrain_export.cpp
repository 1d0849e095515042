// The terrain's LWO2 export: the byte layout field by field, the VX writer, a chunk walk
// written from the IFF rules over a terrain with four-byte indices, the round trip through
// the project's own reader and conversion, refused and failing exports, and the
// terrain_to_lwo tool end to end.
#include "SG/support/SGFixture.h"
#include "SG/support/TerrainFixtures.h"

#include "Core/container/Property.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/geometry/LwoFileWriter.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/lwo/LwoReader.h"
#include "show/Images.h"
#include "terrain/TerrainToLwo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Math::Matrix4 identity()
{
    Math::Matrix4 m;
    return Math::Matrix4::identity(m);
}

// A terrain with every patch at level `lod`.
Core::Ref<SG::Terrain> terrainAtLevel(int32_t width, int32_t patchSize, int32_t lod)
{
    const auto terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(width), patchSize, {1, 0.1f, 1});
    // Levels are set by hand and selectLOD is skipped, so the triangle count does not depend on a
    // camera. At level 0 an n x n grid yields 2 * (n - 1) * (n - 1) triangles.
    for (SG::TerrainPatch& p : terrain->getPatches())
        p.lod = lod;
    terrain->buildIndices();
    return terrain;
}

Bytes readFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector; the first u4 on it then throws from at()
    // and fails the test.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file is big-endian: bytes 0x12 0x34 read as 0x1234. Reading through at() turns a file that
// ends too early into an exception rather than a stray read.
uint32_t u2(const Bytes& b, size_t at) { return uint32_t(b.at(at)) << 8 | b.at(at + 1); }
uint32_t u4(const Bytes& b, size_t at) { return u2(b, at) << 16 | u2(b, at + 2); }
std::string id(const Bytes& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }
uint32_t bitsOf(float f)
{
    uint32_t u;
    // Floats are compared by their bits, so a rounding step or a lost sign of zero in the export
    // shows up.
    std::memcpy(&u, &f, 4);
    return u;
}

// A VX at `at`: two bytes, or four when the first is 0xFF; moves `at` past it.
uint32_t vx(const Bytes& b, size_t& at)
{
    // A two-byte index never starts with 0xFF, which leaves that byte free as the marker. FF 00 FF
    // 00 is read as 0xFF00FF00, and masking off the marker leaves 0x00FF00 = 65280.
    if (b.at(at) == 0xFF) {
        at += 4;
        return u4(b, at - 4) & 0xFFFFFF;
    }
    at += 2;
    return u2(b, at - 2);
}

// Gives each test an output folder of its own process, so test programs running side by side do
// not overwrite each other's files. Tests of one process share the folder name, which is why
// TearDown removes it.
class TerrainExport : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("terrain-export-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
        // The libraries are singletons that outlive a test. Destroying them keeps meshes and
        // shaders loaded by one conversion out of the next test.
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
    }
    fs::path folder_;
};

TEST_F(TerrainExport, ByteLayoutFieldByField)
{
    // One patch covers the whole grid: 9 x 9 = 81 vertices and 8 x 8 cells of two triangles, 128
    // in all. Every index fits the two-byte form, so all offsets below can be worked out by hand.
    const auto terrain = terrainAtLevel(9, 9, 0);
    ASSERT_EQ(terrain->getVertices().size(), 81u);
    ASSERT_EQ(terrain->getIndices().size(), 3u * 128);
    const fs::path path = folder_ / "small.lwo";
    ASSERT_EQ(terrain->exportLWO(path.string()), 0);
    const Bytes b = readFile(path);

    EXPECT_EQ(id(b, 0), "FORM");
    // A chunk size leaves out its own 8-byte header, for FORM as for the chunks inside it.
    EXPECT_EQ(u4(b, 4), b.size() - 8);
    EXPECT_EQ(id(b, 8), "LWO2");
    EXPECT_EQ(id(b, 12), "TAGS");
    EXPECT_EQ(u4(b, 16), 8u);
    EXPECT_EQ(std::memcmp(&b[20], "Default\0", 8), 0);
    EXPECT_EQ(id(b, 28), "LAYR");
    // 18 bytes: number 2, flags 2, pivot 12 and an empty name that takes 2 with its pad.
    EXPECT_EQ(u4(b, 32), 18u);
    EXPECT_EQ(Bytes(b.begin() + 36, b.begin() + 54), Bytes(18, 0)) << "number, flags, pivot, empty name and pad";
    EXPECT_EQ(id(b, 54), "PNTS");
    EXPECT_EQ(u4(b, 58), 12u * 81);
    size_t at = 62;
    for (const SG::MeshVertex& v : terrain->getVertices())
        for (float c : {v.position.x, v.position.y, v.position.z}) {
            ASSERT_EQ(u4(b, at), bitsOf(c)) << at;
            at += 4;
        }
    EXPECT_EQ(id(b, at), "POLS");
    // Each triangle takes 8 bytes, a two-byte corner count and three two-byte indices; the extra 4
    // are the type ID "FACE".
    EXPECT_EQ(u4(b, at + 4), 4u + 128 * 8);
    EXPECT_EQ(id(b, at + 8), "FACE");
    at += 12;
    for (size_t k = 0; k < terrain->getIndices().size(); k += 3) {
        ASSERT_EQ(u2(b, at), 3u);
        at += 2;
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(vx(b, at), terrain->getIndices()[k + c]) << k;
    }
    EXPECT_EQ(id(b, at), "PTAG");
    // Each entry is a two-byte polygon index and a two-byte tag index. Tag 0 is "Default", the
    // first and only string in TAGS, which must equal the name of the surface for the two to be
    // joined.
    EXPECT_EQ(u4(b, at + 4), 4u + 128 * 4);
    EXPECT_EQ(id(b, at + 8), "SURF");
    at += 12;
    for (uint32_t t = 0; t < 128; ++t) {
        ASSERT_EQ(vx(b, at), t);
        ASSERT_EQ(u2(b, at), 0u);
        at += 2;
    }
    EXPECT_EQ(id(b, at), "SURF");
    // 42 bytes: the name with its zero 8, the empty source 2, COLR 6 + 14 = 20 and DIFF 6 + 6 =
    // 12. Sub-chunk headers are 6 bytes, a 4-byte ID and a 2-byte size.
    EXPECT_EQ(u4(b, at + 4), 8u + 2 + 20 + 12);
    EXPECT_EQ(std::memcmp(&b[at + 8], "Default\0\0\0", 10), 0) << "name, empty source and pad";
    at += 18;
    EXPECT_EQ(id(b, at), "COLR");
    EXPECT_EQ(u2(b, at + 4), 14u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(u4(b, at + 6 + 4 * size_t(c)), bitsOf(0.78f));
    EXPECT_EQ(u2(b, at + 18), 0u);
    at += 20;
    EXPECT_EQ(id(b, at), "DIFF");
    EXPECT_EQ(u2(b, at + 4), 6u);
    EXPECT_EQ(u4(b, at + 6), bitsOf(1.0f));
    EXPECT_EQ(u2(b, at + 10), 0u);
    EXPECT_EQ(at + 12, b.size()) << "no pad byte anywhere";
}

// An index and the bytes it must produce. PrintTo makes a failure show the case's name instead of
// a dump of the struct.
struct VXCase {
    const char* name;
    uint32_t index;
    Bytes bytes; // empty: refused
    friend void PrintTo(const VXCase& c, std::ostream* os) { *os << c.name; }
};

class TerrainExportVX : public testing::TestWithParam<VXCase> {};

TEST_P(TerrainExportVX, TwoBytesUpTo65279ThenFourAndNothingPast24Bits)
{
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    SG::LwoFileWriter out(file);
    out.vx(GetParam().index);
    // The writer reports trouble at flush, not at vx: an index that is refused makes flush return
    // false. Flushing also has to come before the file is read back.
    EXPECT_EQ(out.flush(), !GetParam().bytes.empty());
    // The buffer is larger than the longest VX, so surplus bytes would be read too and break the
    // comparison.
    Bytes written(8);
    std::rewind(file);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_EQ(written, GetParam().bytes);
}

// 65279 is 0xFEFF, the last value whose high byte is not the marker; 65280 is 0xFF00 and must take
// four bytes. After the marker 24 bits remain, so 0x1000000 has no encoding.
const VXCase kVX[] = {
    {"Largest2Byte", 65279, {0xFE, 0xFF}},
    {"Smallest4Byte", 65280, {0xFF, 0x00, 0xFF, 0x00}},
    {"Largest", 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"TooLarge", 0x1000000, {}},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainExportVX, testing::ValuesIn(kVX), caseName<VXCase>);

TEST(TerrainExportCounts, EveryIndexMustFitAVX)
{
    // The arguments are counts, and the largest index is one less than the count. That is why
    // 0x1000000 passes although the same number is refused as an index.
    EXPECT_TRUE(SG::LwoFileWriter::countsFit(0x1000000, 0x1000000)); // indices up to 0xFFFFFF
    EXPECT_FALSE(SG::LwoFileWriter::countsFit(0x1000001, 1));
    EXPECT_FALSE(SG::LwoFileWriter::countsFit(1, 0x1000001));
    // 4097 * 4097 = 16785409 lies just above the limit of 16777216.
    EXPECT_FALSE(SG::LwoFileWriter::countsFit(uint64_t(4097) * 4097, 1)) << "a 4097 x 4097 grid";
}

// Every chunk of the FORM and every sub-chunk of a SURF from the IFF rules: a 4-byte ID, a
// big-endian size (4 bytes; 2 inside a surface), the data, one pad byte after an odd size.
void walkChunks(const Bytes& b, std::vector<std::string>& order)
{
    // ASSERT macros return from the function they stand in and so need a void one; the chunk names
    // go back through the parameter instead.
    ASSERT_GE(b.size(), 12u);
    ASSERT_EQ(id(b, 0), "FORM");
    ASSERT_EQ(u4(b, 4), b.size() - 8);
    // Starts after "FORM", its size and the type "LWO2". Each pass moves on by at least the 8-byte
    // header, so the walk ends even when a chunk is empty.
    size_t at = 12;
    while (at < b.size()) {
        ASSERT_LE(at + 8, b.size());
        const std::string name = id(b, at);
        const size_t size = u4(b, at + 4), data = at + 8;
        ASSERT_LE(data + size, b.size()) << name;
        order.push_back(name);
        if (name == "SURF") {
            size_t sub = data + 8 + 2; // "Default" and its zero, the empty source and pad
            while (sub < data + size) {
                ASSERT_LE(sub + 6, data + size);
                const size_t subSize = u2(b, sub + 4);
                order.push_back(name + "/" + id(b, sub));
                sub += 6 + subSize + subSize % 2;
            }
            ASSERT_EQ(sub, data + size) << "sub-chunks fill the surface";
        }
        at = data + size + size % 2;
    }
    // Equality also catches a last chunk whose pad byte was counted but not written.
    ASSERT_EQ(at, b.size());
}

TEST_F(TerrainExport, FourByteIndicesAndEveryChunkSize)
{
    // 257 x 257 = 66049 vertices and 2 * 256 * 256 = 131072 triangles, so both vertex and polygon
    // indices run past 65279 and use both lengths.
    const auto terrain = terrainAtLevel(257, 17, 0);
    ASSERT_EQ(terrain->getVertices().size(), 66049u);
    ASSERT_EQ(terrain->getIndices().size(), 3u * 131072);
    const fs::path path = folder_ / "large.lwo";
    ASSERT_EQ(terrain->exportLWO(path.string()), 0);
    const Bytes b = readFile(path);
    std::vector<std::string> order;
    walkChunks(b, order);
    EXPECT_EQ(order, (std::vector<std::string>{"TAGS", "LAYR", "PNTS", "POLS", "PTAG", "SURF", "SURF/COLR", "SURF/DIFF"}));

    // The polygons: index by index, two bytes up to 65279, four with 0xFF first above.
    size_t longPoints = 0;
    // The points start at 62 and take 12 bytes each; the last 12 skip the POLS header and "FACE".
    size_t at = 62 + 12 * 66049 + 12;
    const std::vector<uint32_t>& indices = terrain->getIndices();
    for (size_t k = 0; k < indices.size(); k += 3) {
        ASSERT_EQ(u2(b, at), 3u);
        at += 2;
        for (size_t c = 0; c < 3; ++c) {
            const bool four = indices[k + c] > 65279;
            ASSERT_EQ(b[at] == 0xFF, four) << k;
            longPoints += four;
            ASSERT_EQ(vx(b, at), indices[k + c]);
        }
    }
    // Without this the loop would also pass on a terrain whose triangles never use a long index.
    EXPECT_GT(longPoints, 0u);
    EXPECT_EQ(id(b, at), "PTAG");
    at += 12;
    for (uint32_t t = 0; t < 131072; ++t) {
        // Polygon indices are VX values as well, so entries grow from 4 to 6 bytes after triangle
        // 65279.
        ASSERT_EQ(b[at] == 0xFF, t > 65279) << t;
        ASSERT_EQ(vx(b, at), t);
        at += 2;
    }
}

// The reader's view: one layer, the points bit for bit, the triangles in order, each
// tagged "Default".
void expectReadBack(const Bytes& b, const SG::Terrain& terrain)
{
    int result = 0;
    lwoObjectPtr object = lwoLoadFromMemory("terrain.lwo", b.data(), b.size(), &result);
    ASSERT_TRUE(object) << result;
    ASSERT_EQ(object->layers.size(), 1u);
    const lwoLayer& layer = *object->layers[0];
    ASSERT_EQ(layer.points.count, terrain.getVertices().size());
    for (size_t i = 0; i < terrain.getVertices().size(); ++i) {
        const Math::Vector3& p = terrain.getVertices()[i].position;
        ASSERT_EQ(bitsOf(layer.points.positions[3 * i]), bitsOf(p.x)) << i;
        ASSERT_EQ(bitsOf(layer.points.positions[3 * i + 1]), bitsOf(p.y)) << i;
        ASSERT_EQ(bitsOf(layer.points.positions[3 * i + 2]), bitsOf(p.z)) << i;
    }
    const std::vector<uint32_t>& indices = terrain.getIndices();
    // Counts are checked before the loop, so a dropped or added triangle is reported as such and
    // not as a run of shifted indices.
    ASSERT_EQ(layer.polygons.size(), indices.size() / 3);
    for (size_t t = 0; t < layer.polygons.size(); ++t) {
        const lwoPolygon& polygon = layer.polygons[t];
        ASSERT_EQ(polygon.count, 3u) << t;
        for (uint32_t c = 0; c < 3; ++c)
            ASSERT_EQ(layer.corners(polygon)[c], indices[3 * t + c]) << t;
        // The reader has resolved the tag to a surface here, which shows that PTAG, TAGS and SURF
        // agree with each other.
        ASSERT_TRUE(polygon.surface) << t;
        ASSERT_EQ(polygon.surface->name, "Default") << t;
    }
}

TEST_F(TerrainExport, RoundTripThroughTheReaderAndConversion)
{
    const auto terrain = terrainAtLevel(33, 9, 0);
    const fs::path path = folder_ / "level0.lwo";
    ASSERT_EQ(terrain->exportLWO(path.string()), 0);
    const Bytes b = readFile(path);
    expectReadBack(b, *terrain);

    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("level0.lwo");
    resource->setData(b.data(), uint32_t(b.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(0);
    // Goes one step beyond the reader: the library turns the object into a mesh. With a single
    // surface it must form a single batch, whose shader takes the surface's name.
    const Core::Ref<SG::Mesh> mesh = SG::MeshLibrary::instance().loadLWO(Core::Ref<Core::Resource>(resource));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getFaceCount(), terrain->getIndices().size() / 3);
    ASSERT_EQ(mesh->getBatches().size(), 1u);
    ASSERT_TRUE(mesh->getBatches()[0].getShader());
    EXPECT_EQ(mesh->getBatches()[0].getShader()->getName(), "Default");
}

TEST_F(TerrainExport, MixedLevelsKeepTheirCollapsedTriangles)
{
    const auto terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(33), 9, {1, 0.1f, 1});
    // The camera stands near a corner of the 33 x 33 grid, which reaches from -16 to 16, so
    // patches near it and far from it get different levels.
    terrain->selectLOD(Vis::Frustum(), {-16, 5, -16}, identity());
    terrain->buildIndices();
    bool collapsed = false;
    const std::vector<uint32_t>& idx = terrain->getIndices();
    // A triangle is collapsed when two of its corners share an index. The assertion below makes
    // sure the case really occurs before the export is judged.
    for (size_t k = 0; k < idx.size(); k += 3)
        collapsed |= idx[k] == idx[k + 1] || idx[k + 1] == idx[k + 2] || idx[k] == idx[k + 2];
    ASSERT_TRUE(collapsed) << "the selection mixes levels";
    const fs::path path = folder_ / "mixed.lwo";
    ASSERT_EQ(terrain->exportLWO(path.string()), 0);
    // The read-back compares triangle counts and corners, so it fails if either the writer or the
    // reader filters collapsed triangles out.
    expectReadBack(readFile(path), *terrain);
}

TEST_F(TerrainExport, RefusedExportsWriteNothing)
{
    // Neither selectLOD nor buildIndices has run, so the index list is empty and the export is
    // refused before a file appears.
    const auto undrawn = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(33), 9);
    EXPECT_EQ(undrawn->exportLWO((folder_ / "none.lwo").string()), -1) << "never selected: no triangles";
    EXPECT_FALSE(fs::exists(folder_ / "none.lwo"));

    const auto terrain = terrainAtLevel(9, 9, 0);
    EXPECT_EQ(terrain->exportLWO((folder_ / "missing" / "t.lwo").string()), -1);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// A write that fails midway: a child process whose files may not grow past 4 KiB.
TEST_F(TerrainExport, AShortWriteIsAFailureAndLeavesNoFile)
{
    const auto terrain = terrainAtLevel(33, 9, 0); // about 30 KB
    const fs::path path = folder_ / "cut.lwo";
    // A lowered hard limit cannot be raised again by an ordinary process, so it is set in a child
    // and dies with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
        // write fail with an error that the export has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        const int result = terrain->exportLWO(path.string());
        // _exit skips the rest of the test run and the fixture's TearDown, which would delete the
        // folder the parent still uses. The exit code is the child's only report.
        _exit(result == -1 && !fs::exists(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export reported success or left its file";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(terrain->exportLWO(path.string()), 0) << "without the limit";
}

// ---- the tool --------------------------------------------------------------------------

class TerrainToolTest : public TerrainExport {
protected:
    fs::path writePicture(const Show::Picture& picture, const std::string& name)
    {
        const fs::path path = folder_ / name;
        const std::vector<uint8_t> png = Show::encodePng(picture);
        // The stream is a temporary that closes at the end of the statement, so the picture is
        // complete on disk before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    }
    // Calls the tool's function inside the test process, with a string stream for its messages, so
    // no program has to be started.
    int run(std::vector<std::string> args, std::string& errors)
    {
        std::ostringstream out;
        const int code = TerrainTool::terrainToLwo(args, out);
        errors = out.str();
        return code;
    }
};

TEST_F(TerrainToolTest, GreyPictureInObjectOut)
{
    const fs::path image = writePicture(Show::hills(33, 33), "hills.png");
    const fs::path object = folder_ / "hills.lwo";
    std::string errors;
    // The arguments in order: picture, patch size, scale x y z, camera x y z, output file.
    ASSERT_EQ(run({image.string(), "9", "2", "0.25", "2", "0", "40", "0", object.string()}, errors), 0) << errors;
    EXPECT_TRUE(errors.empty());

    // The same terrain built here from the same picture, grey level as height.
    const Show::Picture picture = Show::hills(33, 33);
    // This terrain bypasses the PNG file and the tool's argument parsing. Comparing it bit for bit
    // with the exported object exposes a swapped axis, scale or camera value.
    const auto expected = TerrainFixtures::heightImage(33, 33, Img::LUMINANCE, [&](int32_t x, int32_t z) {
        return uint32_t(picture.pixels[size_t(z) * 33 + size_t(x)].r);
    });
    const auto terrain = TerrainFixtures::terrainOf(expected, 9, {2, 0.25f, 2});
    terrain->selectLOD(Vis::Frustum(), {0, 40, 0}, identity());
    terrain->buildIndices();
    expectReadBack(readFile(object), *terrain);
}

struct ToolError {
    const char* name;
    std::vector<std::string> args; // "IMAGE" and "JUNK" stand for the test's files
    const char* message;
    friend void PrintTo(const ToolError& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base next to the one inherited from the fixture.
class TerrainToolErrors : public TerrainToolTest, public testing::WithParamInterface<ToolError> {};

TEST_P(TerrainToolErrors, ExitOneWithAMessage)
{
    const fs::path image = writePicture(Show::hills(9, 9), "small.png");
    const fs::path junk = folder_ / "junk.png";
    std::ofstream(junk) << "not a picture";
    std::vector<std::string> args = GetParam().args;
    // The table is built before any test folder exists, so paths are filled in here; "OUT" is
    // replaced too, and other arguments pass through unchanged.
    for (std::string& a : args)
        a = a == "IMAGE" ? image.string() : a == "JUNK" ? junk.string() : a == "OUT" ? (folder_ / "o.lwo").string() : a;
    std::string errors;
    EXPECT_EQ(run(args, errors), 1);
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder_ / "o.lwo"));
}

// "nan" parses as a float, so the scale needs a check of its own. In the last case a patch of 17
// vertices does not fit the 9 x 9 picture, which leaves a terrain with nothing to export.
const ToolError kToolErrors[] = {
    {"NoArguments", {}, "usage: terrain_to_lwo"},
    {"MissingImage", {"/nonexistent/h.png", "9", "1", "1", "1", "0", "0", "0", "OUT"}, "cannot open"},
    {"UnreadableImage", {"JUNK", "9", "1", "1", "1", "0", "0", "0", "OUT"}, "junk.png"},
    {"BadPatchSize", {"IMAGE", "one", "1", "1", "1", "0", "0", "0", "OUT"}, "patch size"},
    {"PatchSizeOne", {"IMAGE", "1", "1", "1", "1", "0", "0", "0", "OUT"}, "patch size"},
    {"BadScale", {"IMAGE", "9", "nan", "1", "1", "0", "0", "0", "OUT"}, "scale x"},
    {"TooFewPixels", {"IMAGE", "17", "1", "1", "1", "0", "0", "0", "OUT"}, "no triangles"},
};
INSTANTIATE_TEST_SUITE_P(Terrain, TerrainToolErrors, testing::ValuesIn(kToolErrors), caseName<ToolError>);

} // namespace
