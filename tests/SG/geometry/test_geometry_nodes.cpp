// The array, billboard and clone nodes without a window: their stream parts, the bounds
// each sets, how a clone finds its target, and what a clone may keep alive.
#include "SG/support/ByteWriter.h"
#include "SG/support/GeometryFixtures.h"
#include "SG/support/SGFixture.h"

#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Group.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"
#include "SG/scene/DrawOrder.h"
#include "SG/scene/Scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using Core::Ref;
using Math::Vector3;
using SGFixtures::ByteWriter;
using SGFixtures::frameOf;
using SGFixtures::readFrame;

// Base of the tests below. It owns one mesh and one blending shader and puts both in the global
// libraries, so that streams can refer to them as "cube" and "glow".
class GeometryNodes : public SGTest {
protected:
    void SetUp() override
    {
        SGTest::SetUp();
        // The libraries are shared by the whole process. They are emptied before they are filled,
        // so that a name left by another test cannot answer a lookup, and again in TearDown, so
        // that these two do not leak into the next.
        emptyLibraries();
        cube = GeometryFixtures::cube("cube", 1);
        SG::MeshLibrary::instance().add(cube);
        glow = GeometryFixtures::shader("glow", true);
        Rend::ShaderLibrary::instance().addShader(glow);
    }
    void TearDown() override
    {
        emptyLibraries();
        SGTest::TearDown();
    }
    // Dropping the instance is enough to empty a library: the next call of instance() starts a new
    // one. The fixture's own Refs keep the cube and the shader alive through it.
    static void emptyLibraries()
    {
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
    }

public:
    // Public because the checks in kStreams are plain lambdas, not members, and compare what was
    // read with these very objects.
    Ref<SG::Mesh> cube;
    Ref<Rend::Shader> glow;
};

// With a tolerance of 0 the components must be equal, which the callers use where a value is
// copied and not calculated.
void expectVector(const Vector3& expected, const Vector3& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// ---- streams ----

// A frame laid out by hand: class name, a plain node part named "n", then the fields.
std::string frame(const char* className, const ByteWriter& fields)
{
    // The node part takes the name, the number of children and the children's bytes; here there
    // are none. The name "n" is the one the expected error texts quote.
    return ByteWriter().str(className).nodePart("n", 0, "").raw(fields.bytes()).bytes();
}

// One node's bytes, what must hold after reading them, and what writing the node gives. A case
// fills in writtenBack only where the two byte strings differ, as when a name was not found in its
// library.
struct StreamCase {
    const char* name;
    std::string bytes;
    std::function<void(SG::Node&, GeometryNodes&)> check;
    std::string writtenBack; // empty: the bytes read
    // Makes a failing test print the case's name in place of a dump of its members.
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class GeometryStream : public GeometryNodes, public testing::WithParamInterface<StreamCase> {};

TEST_P(GeometryStream, ReadsTheFieldsAndWritesTheSameBytes)
{
    const StreamCase& c = GetParam();
    // Reading happens inside the test, after SetUp has filled the libraries; mesh and shader names
    // could not be found earlier.
    const Ref<SG::Node> node = readFrame<SG::Node>(c.bytes);
    ASSERT_TRUE(node);
    c.check(*node, *this);
    EXPECT_EQ(c.writtenBack.empty() ? c.bytes : c.writtenBack, frameOf(node));
}

// The cast to a reference throws if the reader made a node of another class, so a wrong type fails
// the test and is not used by mistake.
SG::Array& asArray(SG::Node& node)
{
    return dynamic_cast<SG::Array&>(node);
}

SG::Billboard& asBillboard(SG::Node& node)
{
    return dynamic_cast<SG::Billboard&>(node);
}

// An array's fields are the mesh name, the spacing and three counts; a billboard's are the mode,
// two sizes and the shader name; a clone has its target's name only. The table is filled before
// any test runs, which works because it holds names and not library objects.
const StreamCase kStreams[] = {
    {"ArrayOfALibraryMesh", frame("Array", ByteWriter().str("cube").vec3(2, 7, 1).u32(3).u32(1).u32(2)),
     [](SG::Node& node, GeometryNodes& t) {
         // The pointer is compared, not the name: the array must share the library's mesh and not
         // hold a copy.
         SG::Array& a = asArray(node);
         EXPECT_EQ(a.getMesh().get(), t.cube.get());
         expectVector({2, 7, 1}, a.getSpacing(), 0, "spacing");
         EXPECT_EQ(3, a.getCountX());
         EXPECT_EQ(1, a.getCountY());
         EXPECT_EQ(2, a.getCountZ());
         EXPECT_TRUE(a.isDrawable());
     },
     ""},
    {"ArrayCountsAsTheyStand", frame("Array", ByteWriter().str("").vec3(-1, 0, 0.5f).u32(0).u32(uint32_t(-4)).u32(7)),
     [](SG::Node& node, GeometryNodes&) {
         // The reader keeps counts of 0 and -4 where the setters would raise them to 1, so the
         // stream can be written back byte for byte. With a count below one the grid has no cells,
         // although z alone asks for 7.
         SG::Array& a = asArray(node);
         EXPECT_FALSE(a.getMesh());
         EXPECT_EQ(0, a.getCountX());
         EXPECT_EQ(-4, a.getCountY());
         EXPECT_EQ(0, a.getCellCount());
     },
     ""},
    {"ArrayOfAMeshTheLibraryLacks", frame("Array", ByteWriter().str("missing").vec3(1, 1, 1).u32(1).u32(1).u32(1)),
     [](SG::Node& node, GeometryNodes&) { EXPECT_FALSE(asArray(node).getMesh()); },
     frame("Array", ByteWriter().str("").vec3(1, 1, 1).u32(1).u32(1).u32(1))},
    {"BlendedBillboard", frame("Billboard", ByteWriter().u32(4).f32(2).f32(0.5f).str("glow")),
     [](SG::Node& node, GeometryNodes& t) {
         // The radius is the distance from the centre to the corner (2, 0.5): the root of 4 +
         // 0.25. The transparent flag follows from "glow", which blends.
         SG::Billboard& b = asBillboard(node);
         EXPECT_EQ(4, b.getMode());
         EXPECT_EQ(2, b.getSize().x);
         EXPECT_EQ(0.5f, b.getSize().y);
         EXPECT_EQ(b.getShader().get(), t.glow.get());
         EXPECT_TRUE(b.isTransparent());
         EXPECT_FLOAT_EQ(std::sqrt(4.25f), b.getBoundingSphere().getRadius());
     },
     ""},
    {"BillboardOfAnyModeWithoutAShader", frame("Billboard", ByteWriter().u32(uint32_t(-1)).f32(1).f32(1).str("missing")),
     [](SG::Node& node, GeometryNodes&) {
         // The mode is not checked against a range, so -1 survives the round trip. The shader name
         // does not: no such shader was found, and an empty name is written.
         SG::Billboard& b = asBillboard(node);
         EXPECT_EQ(-1, b.getMode());
         EXPECT_FALSE(b.getShader());
         EXPECT_FALSE(b.isTransparent());
     },
     frame("Billboard", ByteWriter().u32(uint32_t(-1)).f32(1).f32(1).str(""))},
    // Read alone, a clone has not looked for its target: it writes none.
    {"CloneBeforeResolve", frame("Clone", ByteWriter().str("spinner")),
     [](SG::Node& node, GeometryNodes&) {
         // The name that was read is still known, which is what resolve will search for, but
         // writing goes by the target and not by this name.
         SG::Clone& c = dynamic_cast<SG::Clone&>(node);
         EXPECT_EQ("spinner", c.getTargetName());
         EXPECT_FALSE(c.getTarget());
     },
     frame("Clone", ByteWriter().str(""))},
};

INSTANTIATE_TEST_SUITE_P(Fields, GeometryStream, testing::ValuesIn(kStreams), caseName<StreamCase>);

TEST_F(GeometryNodes, AClonesTargetIsFoundByResolveAndWrittenUnderItsCurrentName)
{
    const std::string clone = ByteWriter().str("Clone").nodePart("copy", 0, "").str("spinner").bytes();
    // A model's own field is the name of its mesh. Both children are laid out as bytes here, so
    // that the test also covers a clone that was read and not made in code.
    const std::string model = ByteWriter().str("Model").nodePart("spinner", 0, "").str("cube").bytes();
    const Ref<SG::Node> root =
        readFrame<SG::Node>(ByteWriter().str("Group").nodePart("root", 2, model + clone).bytes());
    // Reading the group alone leaves the clone without a target; this call makes it look, starting
    // from the node passed in.
    root->resolveTree(root);
    const Ref<SG::Clone> copy = Core::refCast<SG::Clone>(root->findNode("copy"));
    ASSERT_TRUE(copy);
    const Ref<SG::Node> target = copy->getTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ("spinner", target->getName());
    EXPECT_EQ(ByteWriter().str("Clone").nodePart("copy", 0, "").str("spinner").bytes(), frameOf(copy));

    // Renaming the target must not break the link in a saved file: the clone writes the name its
    // target has now, "turned", and not the "spinner" it was read with. After that its target name
    // is "turned" as well.
    target->setName("turned");
    EXPECT_EQ(ByteWriter().str("Clone").nodePart("copy", 0, "").str("turned").bytes(), frameOf(copy));
    EXPECT_EQ("turned", copy->getTargetName()) << "the written name is kept";
}

TEST_F(GeometryNodes, SettersClampCountsToOneAndStoreTheRest)
{
    Ref<SG::Array> a(new SG::Array);
    // INT_MIN is included because it has no positive counterpart: a clamp that negated the count
    // would overflow on it.
    for (int32_t count : {0, -3, INT_MIN}) {
        a->setCountX(count);
        a->setCountY(count);
        a->setCountZ(count);
        EXPECT_EQ(1, a->getCountX()) << count;
        EXPECT_EQ(1, a->getCountY()) << count;
        EXPECT_EQ(1, a->getCountZ()) << count;
    }
    a->setCountY(9);
    EXPECT_EQ(9, a->getCountY());
    Ref<SG::Billboard> b(new SG::Billboard);
    // A new billboard starts in mode 2 with a sphere of radius 1, before any setter has run.
    EXPECT_EQ(2, b->getMode());
    EXPECT_EQ(1, b->getBoundingSphere().getRadius());
    b->setMode(99);
    EXPECT_EQ(99, b->getMode()) << "unchecked";
}

// A stream that must be refused, with a piece of the message it must give. A piece is enough, so a
// case can leave out the parts of the text it is not about.
struct BadStream {
    const char* name;
    std::string bytes;
    const char* error;
    friend void PrintTo(const BadStream& c, std::ostream* os) { *os << c.name; }
};

class GeometryBadStream : public GeometryNodes, public testing::WithParamInterface<BadStream> {};

TEST_P(GeometryBadStream, FailsWithAClearError)
{
    try {
        readFrame<SG::Node>(GetParam().bytes);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The search is for a substring, and the full message is printed when it is missing.
        EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().error)) << e.what();
    }
}

// A complete set of array fields to cut short: dropping its last 2 bytes ends the stream in the
// middle of the 4-byte z count. It stands before kBadStreams because objects in one source file
// are initialised in order, and the table reads it.
const std::string kArrayFields = ByteWriter().str("cube").vec3(1, 1, 1).u32(2).u32(2).u32(2).bytes();
// The largest count a signed 32-bit field can hold. Three of them multiply to about 2 to the power
// 93, too much even for 64 bits, so the check on the number of cells must not rely on a plain
// integer product.
const uint32_t kMax = INT_MAX;

// raw adds just the bytes it is given, without what str needs to make a whole string, so the names
// cut with it never end and the reader runs out of bytes. The messages start with the node's kind
// and name, to show which node is broken.
const BadStream kBadStreams[] = {
    {"ArrayCutInItsCounts", frame("Array", ByteWriter().raw(kArrayFields.substr(0, kArrayFields.size() - 2))),
     "array 'n': stream ends inside its fields"},
    {"ArrayCutInItsName", frame("Array", ByteWriter().raw("cu")), "array 'n': stream ends inside its fields"},
    {"BillboardCutInItsSize", frame("Billboard", ByteWriter().u32(1).f32(1)),
     "billboard 'n': stream ends inside its fields"},
    {"BillboardWithoutItsShaderName", frame("Billboard", ByteWriter().u32(1).f32(1).f32(1).raw("glo")),
     "billboard 'n': stream ends inside its fields"},
    {"CloneCutInItsName", frame("Clone", ByteWriter().raw("spin")), "clone 'n': stream ends inside its fields"},
    {"ArrayOfTenToThe28Cells", frame("Array", ByteWriter().str("cube").vec3(1, 1, 1).u32(kMax).u32(kMax).u32(kMax)),
     "array 'n': 2147483647 x 2147483647 x 2147483647 cells, more than 1000000"},
    {"ArrayOneCellOverTheLimit", frame("Array", ByteWriter().str("").vec3(1, 1, 1).u32(1000).u32(1001).u32(1)),
     "more than 1000000"},
};

INSTANTIATE_TEST_SUITE_P(Streams, GeometryBadStream, testing::ValuesIn(kBadStreams), caseName<BadStream>);

TEST_F(GeometryNodes, GridsAtTheLimitOrWithACountBelowOneRead)
{
    // The first grid has exactly 1000 · 1000 · 1 = 1000000 cells, which is still allowed. The
    // other two have a count below one and so no cells, and must pass however large their
    // remaining counts are.
    const uint32_t counts[][3] = {{1000, 1000, 1}, {0, kMax, kMax}, {uint32_t(-1), kMax, kMax}};
    for (const auto& c : counts)
        EXPECT_NO_THROW(readFrame<SG::Node>(frame("Array", ByteWriter().str("").vec3(1, 1, 1).u32(c[0]).u32(c[1]).u32(c[2]))))
            << int32_t(c[0]);
}

// ---- bounds ----

TEST_F(GeometryNodes, AnArraysSphereEnclosesItsWholeGrid)
{
    // Counts (3, 1, 2), spacing (2, 7, 1): cells at x -2, 0, 2 and z -1, 0; the cube reaches
    // 1.02 √3 from its centre.
    const Ref<SG::Array> a = GeometryFixtures::array("a", cube, 3, 1, 2, {2, 7, 1});
    a->setPivotPoint({5, 5, 5}); // the pivot moves nothing the array draws
    a->updateTree(0);
    // The cell centres span 4 on x, 0 on y and 1 on z, so half their diagonal is the root of 17,
    // halved. Adding the mesh's radius takes in the outermost copies. The spacing of 7 on y plays
    // no part, as that axis has one cell.
    const float meshRadius = cube->getBounds().getRadius();
    expectVector({0, 0, -0.5f}, a->getBoundingSphere().getCenter(), 1e-6f, "centre");
    EXPECT_FLOAT_EQ(std::sqrt(17.0f) / 2 + meshRadius, a->getBoundingSphere().getRadius());

    // 10 x 1 x 10 unit cubes: offsets -5 .. 4 on x and z, and a mesh off its own origin.
    const Ref<SG::Mesh> shifted = GeometryFixtures::cube("shifted", 0.5f, {0, 3, 0});
    // The mesh is centred on (0, 3, 0), so the grid's sphere must rise by 3 too. Offsets from -5
    // to 4 put its middle at -0.5 on x and z, and their span of 9 on both gives half the root of
    // 81 + 81 = 162.
    const Ref<SG::Array> grid = GeometryFixtures::array("grid", shifted, 10, 1, 10, {1, 1, 1});
    grid->updateTree(0);
    expectVector({-0.5f, 3, -0.5f}, grid->getBoundingSphere().getCenter(), 1e-6f, "grid centre");
    EXPECT_FLOAT_EQ(std::sqrt(162.0f) / 2 + shifted->getBounds().getRadius(), grid->getBoundingSphere().getRadius());
    // Its far corner cube's far corner lies inside.
    EXPECT_TRUE(grid->getBoundingSphere().containsPoint({-5.5f, 3.5f, -5.5f}));
    // The opposite corner, from the cell at offset 4: 4 + 0.5 on x and z, and the underside of the
    // cube at 3 - 0.5.
    EXPECT_TRUE(grid->getBoundingSphere().containsPoint({4.5f, 2.5f, 4.5f}));
}

TEST_F(GeometryNodes, WithoutAMeshOrCellsTheSphereIsHalfTheLargestExtentOnThePivot)
{
    struct Case {
        int32_t x, y, z;
        Vector3 spacing;
        bool withMesh;
        float radius;
    };
    // An extent is count times spacing, and the largest of the three is halved. The first case has
    // 3 · 2 = 6, 1 · 7 = 7 and 2 · 1 = 2, so 3.5; the last has 0, 5 and 1, so 2.5.
    const Case cases[] = {{3, 1, 2, {2, 7, 1}, false, 3.5f}, // y's extent 7 beats x's 6
                          {2, 2, 2, {1, 1, 1}, false, 1},     // x wins the tie
                          {0, 5, 1, {1, 1, 1}, true, 2.5f}};  // no cells: as without a mesh
    for (const Case& c : cases) {
        // The array comes from a stream because setCountX would turn the count of 0 into 1.
        std::string bytes = frame("Array", ByteWriter()
                                               .str(c.withMesh ? "cube" : "")
                                               .vec3(c.spacing.x, c.spacing.y, c.spacing.z)
                                               .u32(uint32_t(c.x))
                                               .u32(uint32_t(c.y))
                                               .u32(uint32_t(c.z)));
        const Ref<SG::Array> a = readFrame<SG::Array>(bytes);
        // Here the pivot is the sphere's centre, whereas an array that has cells to draw ignores
        // it.
        a->setPivotPoint({1, 2, 3});
        a->updateTree(0);
        expectVector({1, 2, 3}, a->getBoundingSphere().getCenter(), 0, "centre");
        EXPECT_FLOAT_EQ(c.radius, a->getBoundingSphere().getRadius()) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(GeometryNodes, ABillboardsSphereReachesItsCorners)
{
    const Ref<SG::Billboard> b = GeometryFixtures::billboard("b", 1, {2, 0.5f});
    expectVector({}, b->getBoundingSphere().getCenter(), 0, "centre");
    EXPECT_FLOAT_EQ(std::sqrt(4.25f), b->getBoundingSphere().getRadius());
    // The sphere follows the size at once, with no updateTree between. A negative size counts by
    // its magnitude: the root of 9 + 16 is 5.
    b->setSize({-3, 4});
    EXPECT_FLOAT_EQ(5, b->getBoundingSphere().getRadius());
}

TEST_F(GeometryNodes, ABillboardIsTransparentExactlyWhenItsShaderBlends)
{
    const Ref<SG::Billboard> b = GeometryFixtures::billboard("b", 2, {1, 1}, glow);
    EXPECT_TRUE(b->isTransparent());
    EXPECT_EQ(3, SG::DrawOrder::category(*b));
    for (const Ref<Rend::Shader>& opaque : {GeometryFixtures::shader("off", true, false),
                                            GeometryFixtures::shader("none", false), Ref<Rend::Shader>()}) {
        // The blending shader goes back first, so that each of the three has to clear the flag
        // itself; otherwise the second and third would find it cleared already.
        b->setShader(glow);
        b->setShader(opaque);
        EXPECT_FALSE(b->isTransparent()) << (opaque ? opaque->getName() : "null");
    }
}

// ---- clones ----

TEST_F(GeometryNodes, ResolveFindsTheRootFirstThenDepthFirst)
{
    // root "t" { group { model "x" (deep) }, model "x" (shallow), model "t" }
    Ref<SG::Group> root(new SG::Group);
    root->setName("t");
    Ref<SG::Group> group(new SG::Group);
    Ref<SG::Model> deep(new SG::Model), shallow(new SG::Model), other(new SG::Model);
    deep->setName("x");
    shallow->setName("x");
    other->setName("t");
    group->addChild(deep);
    // The order of the children decides the result: the group comes before the shallow model, so a
    // depth-first search meets the deep "x" first, while a search level by level would find the
    // shallow one.
    root->addChild(group);
    root->addChild(shallow);
    root->addChild(other);
    const Ref<SG::Clone> ofX = GeometryFixtures::clone("c1", "x");
    const Ref<SG::Clone> ofT = GeometryFixtures::clone("c2", "t");
    root->addChild(ofX);
    root->addChild(ofT);
    // The root shares the name "t" with its last model. The search tries the node it starts from
    // before any child, so the root wins.
    root->resolveTree(root);
    EXPECT_EQ(deep.get(), ofX->getTarget().get());
    EXPECT_EQ(root.get(), ofT->getTarget().get());
}

TEST_F(GeometryNodes, ACloneOrAMissingNameGivesNoTarget)
{
    // Three ways to end up without a target: naming a node that is itself a clone, naming one that
    // does not exist, and naming none. Each leaves the clone with a sphere of radius 1 on the
    // origin.
    Ref<SG::Group> root(new SG::Group);
    const Ref<SG::Clone> first = GeometryFixtures::clone("first", "second");
    const Ref<SG::Clone> second = GeometryFixtures::clone("second", "nobody");
    const Ref<SG::Clone> unnamed = GeometryFixtures::clone("", "");
    for (const auto& c : {first, second, unnamed})
        root->addChild(c);
    root->resolveTree(root);
    for (const auto& c : {first, second, unnamed}) {
        EXPECT_FALSE(c->getTarget()) << c->getName();
        EXPECT_EQ(1, c->getBoundingSphere().getRadius());
        expectVector({}, c->getBoundingSphere().getCenter(), 0, c->getName());
    }

    // setTarget ignores a clone: the previous target stays.
    const Ref<SG::Array> a = GeometryFixtures::array("a", cube, 2, 1, 1, {3, 1, 1});
    // A real target is set first, so that the two refused calls, with another clone and with the
    // clone itself, have something to leave in place.
    first->setTarget(a);
    first->setTarget(second);
    first->setTarget(first);
    EXPECT_EQ(a.get(), first->getTarget().get());
    // Null is not ignored as a clone is: it clears the target, and the sphere goes back to radius
    // 1.
    first->setTarget(nullptr);
    EXPECT_FALSE(first->getTarget());
    EXPECT_EQ(1, first->getBoundingSphere().getRadius());
}

TEST_F(GeometryNodes, ACloneBorrowsTheTransparentFlagAndFollowsTheTargetsSphere)
{
    const Ref<SG::Array> a = GeometryFixtures::array("a", cube, 2, 1, 1, {3, 1, 1});
    const Ref<SG::Clone> c = GeometryFixtures::clone("c", "a");
    c->setLit(false);
    a->setTransparent();
    a->setCastsShadows(true);
    // The target's sphere must be up to date before setTarget, because the clone takes it over
    // there, before any update of its own.
    a->updateTree(0);
    c->setTarget(a);
    EXPECT_TRUE(c->isTransparent());
    // Only the transparent flag is borrowed. Being lit and casting shadows stay the clone's own
    // settings, whatever the target has.
    EXPECT_FALSE(c->isLit());
    EXPECT_FALSE(c->castsShadows());
    EXPECT_EQ(a->getBoundingSphere().getRadius(), c->getBoundingSphere().getRadius());

    a->setCountX(6);
    a->setCountZ(4);
    // Target first, then clone: the clone's update reads the sphere that the target's update has
    // just set.
    a->updateTree(0);
    c->updateTree(0);
    expectVector(a->getBoundingSphere().getCenter(), c->getBoundingSphere().getCenter(), 0, "centre");
    EXPECT_EQ(a->getBoundingSphere().getRadius(), c->getBoundingSphere().getRadius());
    // Guards against both spheres being equally stale. Before the change the radius was about 1.5
    // + 1.77; now the cells span 15 on x and 3 on z, which alone gives about 7.6.
    EXPECT_GT(c->getBoundingSphere().getRadius(), 5);
}

// Counts its own destruction.
class CountedModel : public SG::Model {
public:
    ~CountedModel() override { ++destroyed; }
    // Shared by all instances, so each part of the test that counts sets it back to 0 first.
    static int destroyed;
};
int CountedModel::destroyed = 0;

TEST_F(GeometryNodes, ACloneOfItsOwnAncestorKeepsNoTreeAlive)
{
    CountedModel::destroyed = 0;
    {
        Ref<CountedModel> model(new CountedModel);
        model->setName("model");
        model->setMesh(cube);
        const Ref<SG::Clone> c = GeometryFixtures::clone("c", "model");
        // The clone becomes a child of the node it targets. If it counted that target, the two
        // would hold each other and neither would ever be freed.
        model->addChild(c);
        model->resolveTree(model);
        EXPECT_EQ(model.get(), c->getTarget().get());
        EXPECT_EQ(1, model->getRefCount()) << "the clone does not count its parent";
    }
    EXPECT_EQ(1, CountedModel::destroyed);

    // The scene root as a target, through a scene stream.
    CountedModel::destroyed = 0;
    {
        Ref<SG::Scene> scene(new SG::Scene);
        Ref<SG::Group> root(new SG::Group);
        root->setName("root");
        Ref<CountedModel> model(new CountedModel);
        root->addChild(model);
        root->addChild(GeometryFixtures::clone("c", "root"));
        scene->setRoot(root);
        root->resolveTree(root); // a clone writes the name of the target it has
        // The reader makes nodes by class name, so the test's own class must be known under the
        // name written for it before the stream is read.
        Core::ClassRegistry::instance().registerClass<CountedModel>("CountedModel");
        // The scene made in code is let go here, but its root and model are still held by the
        // local Refs. Both trees end with the block, which is why the count is looked at after it.
        scene = readFrame<SG::Scene>(frameOf(scene));
        const Ref<SG::Clone> c = Core::refCast<SG::Clone>(scene->getRoot()->findNode("c"));
        ASSERT_TRUE(c);
        // No resolveTree was called on the scene that was read: reading a scene resolves its
        // clones.
        EXPECT_EQ(scene->getRoot().get(), c->getTarget().get());
    }
    EXPECT_EQ(2, CountedModel::destroyed) << "the model made in code and the one read";
}

TEST_F(GeometryNodes, AnAncestorTargetIsDroppedOnceTheCloneLeavesItsTree)
{
    // Declared outside the block so that the clone outlives the model it targets.
    Ref<SG::Clone> c = GeometryFixtures::clone("c", "model");
    {
        Ref<SG::Model> model(new SG::Model);
        model->setName("model");
        model->addChild(c);
        model->resolveTree(model);
        ASSERT_EQ(model.get(), c->getTarget().get());
        // Leaving the tree has to drop the target at once, while the model still exists: the clone
        // does not count an ancestor, so nothing else would keep the pointer from outliving it.
        model->removeChild(c);
        EXPECT_FALSE(c->getTarget());
    }
    c->updateTree(0); // the model is gone: nothing of it is touched
    EXPECT_FALSE(c->getTarget());
    EXPECT_EQ(ByteWriter().str("Clone").nodePart("c", 0, "").str("").bytes(), frameOf(c)) << "no target written";
}

} // namespace
