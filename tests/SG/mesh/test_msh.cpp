// The MSH reader and writer: a file laid out here byte by byte from the format's table loads,
// writes back byte-exact and shares its materials; every cut and bad count is refused.
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Core::Ref;
using SG::Mesh;

// Little-endian MSH bytes, written field by field.
struct MshBytes {
    // The signature is 16 characters with no terminator or padding, so the vertex count follows
    // directly at offset 16. Each method appends to this string and returns the builder, so a
    // chain of calls reads in file order.
    std::string bytes = "MESH version 1.0";

    MshBytes& u32(uint32_t v)
    {
        // Shifting takes the low byte first whatever the host's byte order: 0x01020304 is appended
        // as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xff));
        return *this;
    }
    MshBytes& f32(float f)
    {
        uint32_t v;
        // Copies the float's bits unchanged, so values keep their exact pattern and a
        // byte-for-byte comparison after writing is meaningful.
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    MshBytes& name(const std::string& s)
    {
        bytes += s;
        // Appending a std::string adds no terminator, so it is pushed by hand. "brick" therefore
        // takes 6 bytes, which the offsets below count on.
        bytes.push_back('\0');
        return *this;
    }
};

// Offsets into the fixture, for patching.
constexpr size_t kVertexCountAt = 16;
// Four vertices of eight floats, 32 bytes each, follow the count at 16, so the face count lies at
// 20 + 128 = 148. These offsets hold only while squareMsh keeps its counts and its face names.
constexpr size_t kFaceCountAt = 20 + 4 * 32;
constexpr size_t kFirstFaceIndexAt = kFaceCountAt + 4;
// A face is three indices and four plane floats, 28 bytes, then its name of 6. Two faces after
// offset 152 put the batch count at 220, the first batch's index count at 230 and its first index
// at 234.
constexpr size_t kBatchCountAt = kFaceCountAt + 4 + 2 * (28 + 6); // two faces named "brick"
constexpr size_t kFirstBatchCountAt = kBatchCountAt + 4 + 6;
constexpr size_t kFirstBatchIndexAt = kFirstBatchCountAt + 4;

// A unit square of two faces of material "brick", with planes that are not the faces' own,
// and two batches: "brick" with both faces, then one of `secondBatch` with the first.
std::string squareMsh(const std::string& secondBatch = "brick")
{
    MshBytes msh;
    msh.u32(4);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Eight floats per vertex: position, normal (0, 0, 1), then texture coordinates with v
    // flipped, so the corner (0, 1) gets v = 0.
    for (const auto& c : corners)
        msh.f32(c[0]).f32(c[1]).f32(0).f32(0).f32(0).f32(1).f32(c[0]).f32(1 - c[1]);
    msh.u32(2);
    // The square's own plane would be (0, 0, 1, 0). Storing other values shows whether the reader
    // recomputes planes.
    msh.u32(0).u32(1).u32(2).f32(0.25f).f32(0.5f).f32(0.75f).f32(2).name("brick");
    msh.u32(0).u32(2).u32(3).f32(0).f32(0).f32(1).f32(-3).name("brick");
    msh.u32(2);
    msh.name("brick").u32(6).u32(0).u32(1).u32(2).u32(0).u32(2).u32(3);
    msh.name(secondBatch).u32(3).u32(0).u32(1).u32(2);
    return msh.bytes;
}

// Takes its string by value, so the caller's bytes stay intact. It overwrites four bytes in place
// and never grows the file, so `at` + 3 must lie inside it.
std::string patched(std::string bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// Gives a null Ref when the reader refuses the bytes, which the tests check as false.
Ref<Mesh> read(const std::string& bytes, const std::string& name = "square.msh")
{
    return SG::readMSH(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string written(const Mesh& mesh)
{
    std::ostringstream out;
    SG::writeMSH(out, mesh);
    return out.str();
}

// The tests compare exact shader counts, so each relies on starting with an empty shader library.
class MSH : public SGTest::LibraryFixture {};

TEST_F(MSH, ReadsTheTableLayoutAndWritesItBackExactly)
{
    const std::string bytes = squareMsh();
    Ref<Mesh> mesh = read(bytes);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getName(), "square.msh");
    EXPECT_EQ(mesh->getFlags(), 11);
    ASSERT_EQ(mesh->getVertexCount(), 4u);
    EXPECT_EQ(mesh->getVertex(2).position.y, 1.0f);
    EXPECT_EQ(mesh->getVertex(2).normal.z, 1.0f);
    EXPECT_EQ(mesh->getVertex(3).v, 0.0f);
    ASSERT_EQ(mesh->getFaceCount(), 2u);
    const Math::Plane& kept = mesh->getFace(0).plane;
    EXPECT_EQ(kept.a, 0.25f);
    EXPECT_EQ(kept.b, 0.5f);
    EXPECT_EQ(kept.c, 0.75f);
    EXPECT_EQ(kept.d, 2.0f) << "stored planes are kept, not recomputed";
    EXPECT_EQ(mesh->getFace(1).indices[2], 3u);
    // Half the square's diagonal is 0.5 × √2; the expected radius is 2% larger.
    EXPECT_NEAR(mesh->getBounds().getRadius(), 0.51f * std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(written(*mesh), bytes);
}

// A face name that is not in the library gets a new shader, while a batch name is only looked up.
// "ghost" appears only in a batch and so ends as a null shader.
TEST_F(MSH, FaceMaterialsAreMadeOnceAndBatchMaterialsNever)
{
    Ref<Mesh> mesh = read(squareMsh("ghost"));
    ASSERT_TRUE(mesh);
    const auto& shaders = Rend::ShaderLibrary::instance().getShaders();
    ASSERT_EQ(shaders.size(), 1u) << "one new material for both faces, none for the batch";
    EXPECT_EQ(shaders[0]->getName(), "brick");
    EXPECT_EQ(mesh->getFace(0).material, shaders[0]);
    EXPECT_EQ(mesh->getFace(1).material, shaders[0]);
    ASSERT_EQ(mesh->getBatches().size(), 2u);
    EXPECT_EQ(mesh->getBatches()[0].getShader(), shaders[0]);
    EXPECT_EQ(mesh->getBatches()[0].getCount(), 6u);
    EXPECT_FALSE(mesh->getBatches()[1].getShader()) << "\"ghost\" is in no library";

    Ref<Mesh> again = read(squareMsh("ghost"));
    EXPECT_EQ(Rend::ShaderLibrary::instance().getShaders().size(), 1u);
    EXPECT_EQ(again->getFace(0).material, shaders[0]) << "a later load finds the library's material";
}

TEST_F(MSH, LibraryShadersAreUsedFirstOfTheirName)
{
    // Both shaders have one name, so only the pointer comparison at the end can tell the first
    // added from the second.
    Ref<Rend::Shader> ghost(new Rend::Shader("ghost")), twin(new Rend::Shader("ghost"));
    Rend::ShaderLibrary::instance().addShader(ghost);
    Rend::ShaderLibrary::instance().addShader(twin);
    Ref<Mesh> mesh = read(squareMsh("ghost"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getBatches()[1].getShader(), ghost);
}

TEST_F(MSH, EveryCutOfTheFileIsRefused)
{
    const std::string bytes = squareMsh();
    // Cuts that fall after the face names matter most here: both "brick" names have been passed by
    // then, yet a refused file must leave no shader in the library.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        EXPECT_FALSE(read(bytes.substr(0, keep))) << "kept " << keep << " bytes";
        EXPECT_TRUE(Rend::ShaderLibrary::instance().getShaders().empty()) << "kept " << keep << " bytes";
    }
    // Bytes after the last batch are ignored. This comes after the loop because a successful read
    // adds "brick" to the library, which the loop expects to be empty.
    EXPECT_TRUE(read(bytes + "trailing"));
}

struct Patch {
    const char* name;
    size_t at;
    uint32_t value;
};

TEST_F(MSH, BadCountsAndIndicesAreRefused)
{
    // Several values probe arithmetic: 0x3fffffff indices of 4 bytes make 0xfffffffc, so adding an
    // offset in 32 bits would wrap, and 0x80000000 turns negative in a signed comparison. With
    // four vertices, index 4 is the first invalid one.
    const Patch patches[] = {
        {"no vertices", kVertexCountAt, 0},
        {"more vertices than bytes", kVertexCountAt, 5},
        {"vertex count near 2^32", kVertexCountAt, 0xffffffffu},
        {"face count beyond the data", kFaceCountAt, 1000},
        {"face index at the vertex count", kFirstFaceIndexAt, 4},
        {"huge face index", kFirstFaceIndexAt + 8, 0x80000000u},
        {"batch count beyond the data", kBatchCountAt, 0x10000000u},
        {"batch index count beyond the data", kFirstBatchCountAt, 0x3fffffffu},
        {"batch index count of 2^32 - 1", kFirstBatchCountAt, 0xffffffffu},
        {"batch index at the vertex count", kFirstBatchIndexAt, 4},
    };
    for (const Patch& p : patches) {
        // Every row patches a fresh good file, so a refusal comes from that one field.
        EXPECT_FALSE(read(patched(squareMsh(), p.at, p.value))) << p.name;
        EXPECT_TRUE(Rend::ShaderLibrary::instance().getShaders().empty()) << p.name;
    }
    std::string magic = squareMsh();
    magic[15] = '1';
    EXPECT_FALSE(read(magic)) << "last magic character";
    EXPECT_FALSE(SG::readMSH("x.msh", nullptr, 0));
}

TEST_F(MSH, WriterNamesMissingMaterialsEmpty)
{
    Ref<Mesh> mesh = SGTest::makeGrid(1, 1);
    mesh->computeFacePlanes();
    mesh->buildBatches();
    // Planes and batches are computed before writing, so the file holds them as well as the
    // vertices and faces.
    const std::string bytes = written(*mesh);
    Ref<Mesh> back = read(bytes, "grid.msh");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getFaceCount(), 2u);
    EXPECT_EQ(back->getFace(0).material->getName(), "");
    // The faces read back hold a shader object, so the two meshes differ in memory; the agreement
    // tested is that of their bytes.
    EXPECT_EQ(written(*back), bytes);
}

TEST_F(MSH, SaveWritesTheNamedFileOrThrowsNamingIt)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "msh_save_test";
    std::filesystem::create_directories(folder);
    Ref<Mesh> mesh = read(squareMsh(), (folder / "cube.lwo").string());
    SG::MeshLibrary::instance().saveMSH(mesh);
    // The extension is appended to the mesh's name, not swapped for the old one: "cube.lwo"
    // becomes "cube.lwo.msh". Binary mode keeps newline conversion out of the comparison.
    std::ifstream file(folder / "cube.lwo.msh", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, squareMsh());
    std::filesystem::remove_all(folder);

    // The name also decides the path to save to. This one lies in a folder that does not exist, so
    // the file cannot be opened.
    mesh->setName((folder / "missing" / "cube").string());
    try {
        SG::MeshLibrary::instance().saveMSH(mesh);
        FAIL() << "no error for an unwritable file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing/cube.msh"), std::string::npos) << e.what();
    }
}

} // namespace
