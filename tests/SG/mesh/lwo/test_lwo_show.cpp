// The show's LightWave objects: written into a container, read back as mesh resources, they
// make the crate, the star prism and the ball with edges and shadow casting.
#include "Core/container/PPCFormat.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "show/ShowObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(LwoShow, ContainerMakesTheShowsMeshes)
{
    const std::string path = testing::TempDir() + "lwo_show_" + std::to_string(::getpid()) + ".ppc";
    {
        Show::ShowWriter writer;
        Show::addShowObjects(writer);
        writer.save(path);
    }
    // Empties the shared libraries, so what find() returns below was put there by this container's
    // load.
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat());
    container->load(path);
    std::remove(path.c_str());
    struct Expected {
        const char* name;
        uint32_t faces;
    };
    // Crate: 6 quads of 2 triangles. Star: an outline of ten corners gives 10 - 2 = 8 triangles
    // per cap and 10 * 2 = 20 at the sides, 36 in all. Ball: 24 triangles at each pole and 10
    // bands of 24 quads, 48 + 480 = 528.
    for (const Expected& e : {Expected{"crate.lwo", 12}, Expected{"star.lwo", 8 + 8 + 20}, Expected{"ball.lwo", 24 * 2 + 24 * 10 * 2}}) {
        const Core::Ref<SG::Mesh> mesh = SG::MeshLibrary::instance().find(e.name);
        // Asserted, as the next lines dereference the mesh.
        ASSERT_TRUE(mesh) << e.name;
        EXPECT_EQ(mesh->getFaceCount(), e.faces) << e.name;
        EXPECT_TRUE(mesh->hasFlags(0x140)) << e.name;
        EXPECT_FALSE(mesh->getEdges().empty()) << e.name;
        // An edge with one face has -1 as its second.
        for (const SG::MeshEdge& edge : mesh->getEdges())
            EXPECT_GE(edge.secondFace, 0) << e.name; // closed surfaces
    }
    EXPECT_TRUE(SG::MeshLibrary::instance().find("crate.lwo")->hasFlags(0x2));
    // A cube has 8 corners; more vertices mean corners were split where texture coordinates
    // differ.
    EXPECT_GT(SG::MeshLibrary::instance().find("crate.lwo")->getVertexCount(), 8u); // seam copies
    EXPECT_TRUE(SG::MeshLibrary::instance().find("ball.lwo")->hasFlags(0x2));
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
}
