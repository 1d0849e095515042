// The mesh library and the mesh resource: lookup, the reader chosen by name, "Flags" and the
// preparation they select, and containers written with the show writer.
#include "SG/support/LibraryFixture.h"
#include "SG/support/MeshFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/container/Property.h"
#include "Core/stream/Stream.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "show/ShowWriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Core::Ref;
using SG::Mesh;
using SG::MeshLibrary;
using SG::MeshResource;

// MSH bytes of a 2 x 2 grid, the input of nearly all the tests below. It has 9 vertices and 8
// triangles, which is where the counts 9 and 8 come from. Face planes and batches are made before
// writing, so the bytes describe a finished mesh.
std::string gridMsh()
{
    Ref<Mesh> grid = SGTest::makeGrid(2, 2);
    grid->computeFacePlanes();
    grid->buildBatches();
    std::ostringstream out;
    SG::writeMSH(out, *grid);
    return out.str();
}

// A mesh resource as the container stores it: class name, then the resource part.
std::string resourceFrame(const std::string& name, const std::string& bytes, int32_t flags)
{
    // "Flags" is set through the integer property that a new resource already has, so the lookup
    // by type finds it.
    Ref<MeshResource> resource(new MeshResource);
    resource->setName(name);
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
    std::ostringstream out;
    Core::writeString(out, "MeshResource");
    // The qualified call writes the base part alone. MeshResource's own write replaces "Flags"
    // with what its mesh says, 0 when there is none, and the value under test would be lost.
    resource->Core::Resource::write(out);
    return out.str();
}

// Reading the object also loads its mesh, so getMesh() can be asked straight away. Errors from
// loading pass through to the caller, and two tests catch them around this call.
Ref<MeshResource> readResource(const std::string& frame)
{
    std::istringstream in(frame);
    return Core::readObject<MeshResource>(in);
}

class MeshLibraryTest : public SGTest::LibraryFixture {};

// The library tells meshes apart by pointer and not by name: two named "Rock.msh" both stay, while
// a repeated pointer and a null add nothing, which leaves 2.
TEST_F(MeshLibraryTest, FindsTheFirstOfAnExactNameAndHoldsEachMeshOnce)
{
    MeshLibrary& library = MeshLibrary::instance();
    Ref<Mesh> first(new Mesh), second(new Mesh);
    first->setName("Rock.msh");
    second->setName("Rock.msh");
    library.add(first);
    library.add(second);
    library.add(first);
    library.add(nullptr);
    EXPECT_EQ(library.getMeshes().size(), 2u);
    EXPECT_EQ(library.find("Rock.msh"), first);
    EXPECT_FALSE(library.find("rock.msh")) << "case matters";
    library.remove(first);
    EXPECT_EQ(library.find("Rock.msh"), second);
    // The first mesh is already gone. Removing it again must not take its namesake, so one mesh is
    // left.
    library.remove(first);
    EXPECT_EQ(library.getMeshes().size(), 1u);
}

TEST_F(MeshLibraryTest, ChoosesTheReaderByName)
{
    MeshLibrary& library = MeshLibrary::instance();
    const std::string msh = gridMsh();
    // The name has a directory in front, and the mesh is stored and found under the whole string.
    EXPECT_TRUE(readResource(resourceFrame("models/grid.msh", msh, 8))->getMesh());
    EXPECT_TRUE(library.find("models/grid.msh"));
    // This name contains both extensions. The LightWave reader gets MSH bytes, makes no mesh of
    // them and raises no error, and nothing enters the library.
    EXPECT_FALSE(readResource(resourceFrame("grid.lwo.msh", msh, 8))->getMesh()) << "\".lwo\" is tested first";
    EXPECT_FALSE(library.find("grid.lwo.msh"));
    // An unknown extension throws, unlike bytes that a reader can't use, which leave the resource
    // without a mesh.
    try {
        readResource(resourceFrame("grid.obj", msh, 8));
        FAIL() << "no error for an unknown extension";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unsupported mesh type: grid.obj (a mesh resource's name must contain \".msh\" or \".lwo\")");
    }
    Ref<Core::Resource> plain(new Core::Resource);
    plain->setName("grid.msh");
    plain->setData(msh.data(), static_cast<uint32_t>(msh.size()));
    EXPECT_FALSE(library.load(plain)) << "only mesh resources are read";
    // A header with nothing after it gives a resource without a mesh, not an exception.
    EXPECT_FALSE(readResource(resourceFrame("bad.msh", "MESH version 1.1", 8))->getMesh());
    // Of all the attempts above, "models/grid.msh" alone reached the library.
    EXPECT_EQ(library.getMeshes().size(), 1u);
}

// `flags` goes into the resource, `expected` is what the mesh reports after loading. Tangents are
// counted per vertex (9) and edge planes per triangle (8), or 0 where the flags don't ask for
// them.
struct FlagsCase {
    const char* name;
    int32_t flags;
    uint16_t expected;
    size_t tangents, edgePlanes;
};

TEST_F(MeshLibraryTest, FlagsChooseThePreparation)
{
    // In these cases the result is (flags & 0x1DC) | 0x3, less 0x10 when 0x8 is set. So 0x18 gives
    // 0x1B and then 0xB, 0x28 loses 0x20 and gives 0xB, and 0x7E43 keeps 0x40 and gives 0x43.
    const FlagsCase cases[] = {
        {"none: client arrays, not deformable", 0, 0x3, 0, 0},
        {"buffers (the default)", 0x8, 0xB, 0, 0},
        {"deformable with buffers: buffers at once", 0x18, 0xB, 0, 0},
        {"deformable", 0x10, 0x13, 0, 0},
        {"blending is the reader's to say", 0x28, 0xB, 0, 0},
        {"tangents", 0x0C, 0xF, 9, 0},
        {"edge planes", 0x88, 0x8B, 0, 8},
        {"bits outside the mask", 0x7E43, 0x43, 0, 0},
    };
    const std::string msh = gridMsh();
    for (const FlagsCase& c : cases) {
        Ref<MeshResource> resource = readResource(resourceFrame("grid.msh", msh, c.flags));
        // The mesh is taken from the resource because the library gathers one "grid.msh" per case,
        // and find() would return the first of them each time.
        const Ref<Mesh>& mesh = resource->getMesh();
        ASSERT_TRUE(mesh) << c.name;
        EXPECT_EQ(mesh->getFlags(), c.expected) << c.name;
        EXPECT_EQ(mesh->getTangents().size(), c.tangents) << c.name;
        EXPECT_EQ(mesh->getEdgePlanes().size(), c.edgePlanes) << c.name;
    }
}

TEST_F(MeshLibraryTest, ShadowCastersGetTheEdgesTheirFlagsClaim)
{
    Ref<MeshResource> resource = readResource(resourceFrame("grid.msh", gridMsh(), 0x148));
    const Ref<Mesh>& mesh = resource->getMesh();
    EXPECT_EQ(mesh->getFlags(), 0x14B);
    // 6 horizontal, 6 vertical and 4 diagonal edges make 16, so an edge shared by two triangles is
    // stored once. Face edges come one entry per triangle.
    EXPECT_EQ(mesh->getEdges().size(), 16u) << "a 2 x 2 grid of 8 triangles";
    EXPECT_EQ(mesh->getFaceEdges().size(), 8u);
}

// Two resources of one name make two meshes, and find() returns the first. If preparation looked
// its mesh up by name, the second load would work on the first mesh and leave its own without
// tangents.
TEST_F(MeshLibraryTest, EachResourcePreparesTheMeshItMade)
{
    const std::string msh = gridMsh();
    Ref<MeshResource> first = readResource(resourceFrame("grid.msh", msh, 0x0C));
    Ref<MeshResource> second = readResource(resourceFrame("grid.msh", msh, 0x0C));
    ASSERT_NE(first->getMesh(), second->getMesh());
    EXPECT_EQ(MeshLibrary::instance().find("grid.msh"), first->getMesh());
    EXPECT_EQ(first->getMesh()->getTangents().size(), 9u) << "not prepared twice";
    EXPECT_EQ(second->getMesh()->getTangents().size(), 9u);
}

TEST_F(MeshLibraryTest, MissingOrForeignFlagsLeaveTheReadersWord)
{
    Ref<MeshResource> resource(new MeshResource);
    resource->setName("grid.msh");
    const std::string msh = gridMsh();
    resource->setData(msh.data(), static_cast<uint32_t>(msh.size()));
    // A new resource has an integer "Flags", which must go before a string property can stand in
    // for it. Were the text "0" taken as a number, the mesh would end with 0x3. It keeps 11 (0xB),
    // the value the reader gave it.
    resource->removeProperty(resource->findProperty("Flags"));
    resource->addProperty(Ref<Core::Property>(new Core::StringProperty("Flags", "0")));
    // Nothing is read from a stream here, so the load is started by hand.
    resource->loadMesh();
    ASSERT_TRUE(resource->getMesh());
    EXPECT_EQ(resource->getMesh()->getFlags(), 11);
}

TEST_F(MeshLibraryTest, WritingStoresTheMeshsContentFlags)
{
    Ref<MeshResource> resource = readResource(resourceFrame("grid.msh", gridMsh(), 0x1FC));
    std::ostringstream out;
    // Writing goes through MeshResource's own write, which updates "Flags" in the resource itself.
    // From 0x1FC the mesh came to 0x1CF, without 0x20 and 0x10, and the property gets that less
    // the low bits 0x3: 0x1CC.
    Core::writeObject(out, resource);
    EXPECT_EQ(resource->findPropertyAs<Core::IntegerProperty>("Flags")->getValue(), 0x1CC) << "0x10 went with the buffers";
    Ref<MeshResource> back = readResource(out.str());
    EXPECT_EQ(back->getMesh()->getFlags(), resource->getMesh()->getFlags()) << "the stored flags reproduce it";

    // With no mesh to ask, writing replaces the default 0x8 with 0.
    Ref<MeshResource> orphan(new MeshResource);
    orphan->setName("nowhere.msh");
    std::ostringstream orphanOut;
    orphan->write(orphanOut);
    EXPECT_EQ(orphan->findPropertyAs<Core::IntegerProperty>("Flags")->getValue(), 0);
    EXPECT_EQ(orphan->getOrder(), 1000);
}

TEST_F(MeshLibraryTest, ShowWriterContainersReadBackToTheSameMeshes)
{
    const std::string msh = gridMsh();
    Show::ShowWriter writer;
    writer.addMesh("grid.msh", std::vector<uint8_t>(msh.begin(), msh.end()), 0x110);
    EXPECT_THROW(writer.addMesh("broken.msh", {1, 2, 3}, 8), std::runtime_error);
    std::stringstream stored;
    writer.container().write(stored);
    // Emptying the library first means that the mesh found below can have come from the stored
    // container alone.
    MeshLibrary::destroyInstance();

    Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->read(stored);
    Ref<Mesh> mesh = MeshLibrary::instance().find("grid.msh");
    ASSERT_TRUE(mesh);
    // 0x110 with the reader's 0x3 added. 0x10 stays because 0x8 isn't set.
    EXPECT_EQ(mesh->getFlags(), 0x113);
    std::ostringstream back;
    SG::writeMSH(back, *mesh);
    EXPECT_EQ(back.str(), msh);
}

// A read mesh is on the show's memory account beside its MSH bytes, counted before its
// flags' data and GL copy are made, at no less than the arrays it then holds.
TEST_F(MeshLibraryTest, PreparedMeshHoldsNoMoreThanItsAccount)
{
    const std::string msh = gridMsh();
    for (const int32_t flags : {0x08, 0x0C, 0x88, 0x148, 0x1FC}) {
        // The account is shared by the whole process, so each case starts it from zero.
        Core::MemoryBudget::reset();
        Ref<MeshResource> resource = readResource(resourceFrame("grid.msh", msh, flags));
        const Ref<Mesh>& mesh = resource->getMesh();
        ASSERT_TRUE(mesh);
        // Capacity is counted instead of size, since reserved but unused elements take memory too.
        const double arrays = double(mesh->getVertices().capacity()) * sizeof(SG::MeshVertex) +
                              double(mesh->getFaces().capacity()) * sizeof(SG::MeshFace) +
                              double(mesh->getEdges().capacity()) * sizeof(SG::MeshEdge) +
                              double(mesh->getFaceEdges().capacity()) * sizeof(SG::MeshFaceEdges) +
                              double(mesh->getEdgePlanes().capacity()) * sizeof(SG::MeshEdgePlanes) +
                              double(mesh->getTangents().capacity()) * sizeof(SG::MeshTangent);
        EXPECT_EQ(Core::MemoryBudget::held(), mesh->heldBytes() + resource->getSize()) << flags; // and the MSH bytes
        EXPECT_GE(mesh->heldBytes(), arrays) << flags;
        // The library and the resource both hold the mesh, so both must let go before the account
        // can return to 0. `mesh` refers into the resource and can't be used after the next line.
        MeshLibrary::destroyInstance();
        resource = nullptr;
        EXPECT_EQ(Core::MemoryBudget::held(), 0) << flags;
    }
}

TEST_F(MeshLibraryTest, MeshTheAccountRefusesFailsTheReadAndLeavesTheLibrary)
{
    Core::MemoryBudget::reset();
    // The scale multiplies kBytes, so this quotient leaves a budget of 1,000 bytes.
    Core::FrameBudget::setScale(1000 / Core::MemoryBudget::kBytes); // 1,000 bytes
    try {
        readResource(resourceFrame("grid.msh", gridMsh(), 0x08));
        ADD_FAILURE() << "the mesh was read";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests that the message begins with this text.
        EXPECT_EQ(std::string(e.what()).rfind("mesh of 9 vertices and 8 faces: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("over the budget of 1000"), std::string::npos) << e.what();
    }
    // The scale is global and would shrink the budget of later tests.
    Core::FrameBudget::setScale(1);
    // The refused mesh must not stay findable, and neither it nor the resource's bytes may stay on
    // the account.
    EXPECT_FALSE(MeshLibrary::instance().find("grid.msh"));
    EXPECT_EQ(Core::MemoryBudget::held(), 0);
}

} // namespace
