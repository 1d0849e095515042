// Shows of a few KB that would make the player hold gigabytes: the `player` program reads
// each, refuses it with the resource and the bytes named, and its peak resident size stays
// under 1.5 GB (the account's 1 GB and what the process holds besides). Measured from the
// player's own end, as its parent sees it. Spectrum histories, the other kind a file sizes,
// are measured the same way in tests/Core/test_memory_budget.cpp.
#include "Player/support/PlayerProcess.h"

#include "Player/support/CaseName.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Img/ImageResource.h"
#include "Img/PixelFormat.h"
#include "Rend/SizedTarget.h"
#include "Rend/resource/RendResourceWriter.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/deform/VectorSlimeController.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/core/Group.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using PlayerTest::PlayerProcess;
using PlayerTest::PlayerRun;
using testing::HasSubstr;

constexpr double kPeakLimit = 1.5 * 1024 * 1024 * 1024;

struct Bomb {
    std::string name;
    std::function<void(Show::ShowWriter&)> fill;
    std::string error; // the whole message after "std::runtime_error: demo.ppc: "
};

void PrintTo(const Bomb& c, std::ostream* os)
{
    *os << c.name;
}

// Writing a show holds what its objects would hold when read: the writer is not the show,
// and the account is lifted while it writes.
struct Unbudgeted {
    Unbudgeted() { Core::FrameBudget::setScale(1000); }
    ~Unbudgeted()
    {
        Core::FrameBudget::setScale(1);
        Core::MemoryBudget::reset();
    }
};

// "renderer.rend" with the textures `add` puts into the texture library, which it is
// written from when the show is saved.
void addRendererResource(Show::ShowWriter& writer, const std::function<void(Rend::TextureLibrary&)>& add)
{
    Rend::TextureLibrary::destroyInstance();
    add(Rend::TextureLibrary::instance());
    writer.add(Rend::makeRendResource(), Rend::RendResource::kLoadOrder);
}

Core::Ref<Rend::Texture> mipmappedInternalTexture(const char* name, int32_t width, int32_t height)
{
    Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName(name);
    texture->setFilter(5);
    texture->setSize(width, height, Img::RGBA);
    return texture;
}

// "demo.ppc" with what `fill` adds and a track that ends at once: the player reads the
// renderer resource only for a show it can play. Written on a lifted account.
void saveShow(const PlayerProcess& player, const std::function<void(Show::ShowWriter&)>& fill)
{
    Unbudgeted lifted;
    Show::ShowWriter writer;
    fill(writer);
    EFX::registerClasses();
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(Show::timedNode<EFX::Track>("show", 0, 0))),
               EFX::TrackResource::kLoadOrder);
    writer.save(player.folder() + "/demo.ppc");
    Rend::TextureLibrary::destroyInstance();
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
}

// A strip of 131,071 quads: 262,144 vertices, their working copies 3 to 15 MB a node.
constexpr uint32_t kStripQuads = 131071;

// "large.msh" as MSH bytes: the strip, two faces a quad, drawn from client arrays
// (deformable) and with its edge records (a soft mesh needs them).
void addLargeMesh(Show::ShowWriter& writer)
{
    std::vector<SG::MeshVertex> vertices(2 * (kStripQuads + 1));
    for (uint32_t i = 0; i < vertices.size(); ++i)
        vertices[i].position = {float(i / 2), float(i % 2), 0};
    SG::Mesh mesh(vertices, {});
    for (uint32_t i = 0; i < kStripQuads; ++i)
        Show::addQuad(mesh, nullptr, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    writer.addMesh("large.msh", Show::batchedMsh(mesh), SG::Mesh::kNormals | SG::Mesh::kClientArrays | SG::Mesh::kEdges);
}

// "scenes.sg" with one scene of `count` nodes made by `make`, each naming "large.msh". The
// nodes are given a stand-in of that name: the writer holds no copies of the large mesh.
using NodeMaker = std::function<Core::Ref<SG::Node>(const Core::Ref<SG::Mesh>&)>;

void addScene(Show::ShowWriter& writer, int count, const NodeMaker& make)
{
    Core::Ref<SG::Mesh> standIn(new SG::Mesh);
    standIn->setName("large.msh");
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("copies");
    for (int i = 0; i < count; ++i) {
        Core::Ref<SG::Node> node = make(standIn);
        node->setName("copy" + std::to_string(i));
        root->addChild(node);
    }
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("copies");
    scene->setRoot(root);
    SG::SceneLibrary::instance().add(scene);
    writer.add(Core::Ref<Core::Resource>(new SG::SceneResource), SG::SceneResource::kLoadOrder);
}

// A model of the mesh with `deformers` lagging deformers.
NodeMaker deformedModel(int deformers)
{
    return [deformers](const Core::Ref<SG::Mesh>& mesh) {
        Core::Ref<SG::Model> model(new SG::Model);
        model->setMesh(mesh);
        for (int i = 0; i < deformers; ++i)
            model->addController(Core::Ref<SG::Controller>(new SG::VectorSlimeController));
        return Core::Ref<SG::Node>(model);
    };
}

// A node of class T showing the mesh.
template <class T>
Core::Ref<SG::Node> showing(const Core::Ref<SG::Mesh>& mesh)
{
    Core::Ref<T> node(new T);
    node->setMesh(mesh);
    return node;
}

// The large mesh and a scene of `count` nodes made by `make`.
std::function<void(Show::ShowWriter&)> copies(int count, NodeMaker make)
{
    return [count, make](Show::ShowWriter& w) {
        addLargeMesh(w);
        addScene(w, count, make);
    };
}

class MemoryBombTest : public testing::TestWithParam<Bomb> {};

TEST_P(MemoryBombTest, RefusedNamingTheResourceAndBytesWithAPeakUnderOneAndAHalfGB)
{
    const Bomb& c = GetParam();
    PlayerProcess player;
    saveShow(player, c.fill);
    const PlayerRun run = player.run();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.errorText;
    EXPECT_THAT(run.errorText, HasSubstr("std::runtime_error: demo.ppc: " + c.error + "\n"));
    EXPECT_GT(run.peakBytes, 0);
    EXPECT_LT(run.peakBytes, kPeakLimit);
    std::printf("%s: peak resident size %.0f MB\n", c.name.c_str(), run.peakBytes / (1024 * 1024));
}

const Bomb kBombs[] = {
    // Five solid-colour 8192 x 8192 pictures of 280 KB of PNG each: four would fill the
    // account as RGBA, and their PNG bytes are on it too, so the fourth is refused.
    {"FiveLargeSolidImages",
     [](Show::ShowWriter& w) {
         const std::vector<uint8_t> png = Show::encodePng(Show::solid(8192, 8192, {40, 90, 200, 255}));
         for (int i = 0; i < 5; ++i) {
             Core::Ref<Core::Resource> image(new Img::ImageResource);
             image->setName("sky" + std::to_string(i) + ".png");
             image->setData(png.data(), static_cast<uint32_t>(png.size()));
             image->findPropertyAs<Core::IntegerProperty>("Format")->setValue(Img::RGBA);
             w.add(image, Show::kImageOrder);
         }
     },
     "resource \"sky3.png\": image 8192 x 8192: 268435456 bytes more would make the show hold 1074886844 bytes, "
     "over the budget of 1073741824"},
    // Internal textures with every mip level: 716 MB each, whose GL textures would be made
    // on their first use.
    {"ThreeLargeMipmappedInternalTextures",
     [](Show::ShowWriter& w) {
         addRendererResource(w, [](Rend::TextureLibrary& library) {
             for (const char* name : {"a", "b", "c"})
                 library.addTexture(mipmappedInternalTexture(name, 16384, 8192));
         });
     },
     "resource \"renderer.rend\": internal texture 'b' 16384 x 8192: 715827884 bytes more would make the show hold "
     "1431655768 bytes, over the budget of 1073741824"},
    // Render targets of 4096 x 4096, 128 MB each with their depth-stencil: eight are made.
    {"ManyRenderTargets",
     [](Show::ShowWriter& w) {
         addRendererResource(w, [](Rend::TextureLibrary& library) {
             for (int i = 0; i < 20; ++i)
                 library.addTexture(RendTest::targetTexture("target" + std::to_string(i), 4096, 4096));
         });
     },
     "resource \"renderer.rend\": render target 'target8' 4096 x 4096: 134217728 bytes more would make the show "
     "hold 1207959552 bytes, over the budget of 1073741824"},
    // Rebuilt geometry: each node's working copies of one large mesh (262,144 vertices,
    // 524,285 edge records), counted before they are made. Without it, the nodes' copies
    // took 1.5 to 2.5 GB before the frame's count refused the scene; the deformers' caches
    // were off the account.
    {"ManyDeformedCopiesOfALargeMesh", copies(600, deformedModel(1)),
     "resource \"scenes.sg\": model 'copy315': rest positions of 262144 vertices: 3145728 bytes more would make "
     "the show hold 1075052207 bytes, over the budget of 1073741824"},
    {"ManyDeformersOnALargeMesh", copies(1, deformedModel(300)),
     "resource \"scenes.sg\": deformer 'VectorSlime' of 'copy0': rest positions of 262144 vertices: 4194304 "
     "bytes more would make the show hold 1074003631 bytes, over the budget of 1073741824"},
    {"ManySoftCopiesOfALargeMesh", copies(120, showing<SG::SoftMesh>),
     "resource \"scenes.sg\": soft mesh 'copy59': points and constraints of 262144 vertices and 524285 edges: "
     "16777180 bytes more would make the show hold 1087632959 bytes, over the budget of 1073741824"},
    {"ManyParticleCopiesOfALargeMesh", copies(300, showing<SG::ParticleMesh>),
     "resource \"scenes.sg\": particle mesh 'copy189': points of 262144 vertices: 5242880 bytes more would make "
     "the show hold 1077149359 bytes, over the budget of 1073741824"},
    {"ManyLightShaftsOnALargeMesh", copies(60, showing<SG::LightShaft>),
     "resource \"scenes.sg\": light shaft 'copy23': copies of 524285 edges: 41942800 bytes more would make the "
     "show hold 1087629359 bytes, over the budget of 1073741824"},
    {"ManySplineOutlinesOfALargeMesh", copies(120, showing<SG::SplineOutline>),
     "resource \"scenes.sg\": spline outline 'copy59': copies of 524285 edges: 16777120 bytes more would make "
     "the show hold 1087629359 bytes, over the budget of 1073741824"},
};

INSTANTIATE_TEST_SUITE_P(Shows, MemoryBombTest, testing::ValuesIn(kBombs), PlayerTest::caseName<Bomb>);

// What a demo maker writes often stays far inside the account: two 1024 x 1024 pictures
// with mip-mapped textures, four 512 x 512 render targets and three internal textures.
TEST(MemoryAccount, OrdinaryContentLoads)
{
    PlayerProcess player;
    saveShow(player, [](Show::ShowWriter& writer) {
        writer.addImage("clouds.png", Show::clouds(1024, 1024));
        writer.addImage("plasma.png", Show::plasma(1024, 1024), Show::ShowWriter::ImageAlpha::Kept);
        addRendererResource(writer, [](Rend::TextureLibrary& library) {
            for (const char* image : {"clouds.png", "plasma.png"}) {
                Core::Ref<Rend::TextureImage> texture = Show::ShowWriter::imageTexture(image);
                texture->setFilter(5);
                library.addTexture(texture);
            }
            for (int i = 0; i < 4; ++i)
                library.addTexture(RendTest::targetTexture("target" + std::to_string(i), 512, 512, i % 2 == 0));
            for (const char* name : {"grab", "glow", "screen"})
                library.addTexture(mipmappedInternalTexture(name, 1024, 1024));
        });
    });
    const PlayerRun run = player.run();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(run.errorText, "");
    std::printf("ordinary content: peak resident size %.0f MB\n", run.peakBytes / (1024 * 1024));
}

} // namespace
