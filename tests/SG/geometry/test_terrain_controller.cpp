// The terrain controller: its variables and their stream round trip, and what apply
// rebuilds (a new scale or patch size) and leaves (the index list until the next draw).
#include "DynamicType.h"
#include "SG/support/SGFixture.h"
#include "SG/support/TerrainFixtures.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/Group.h"
#include "SG/geometry/TerrainController.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using Math::Vector3;

// The tests here reach the controller's settings by key, as an editor or a stream would, and then
// watch the terrain it is attached to. Setting a variable changes only the controller; the terrain
// sees it at the next apply.
class TerrainControllerTest : public SGTest {
protected:
    template <class V>
    V& variable(SG::TerrainController& c, const char* key)
    {
        Core::Variable* v = c.findVariable(key).get();
        EXPECT_TRUE(v) << key;
        // The cast is to a reference, so a variable of another kind throws std::bad_cast and fails
        // the test instead of handing back null. The reference stays usable after the lookup
        // because the controller itself holds the variable.
        return dynamic_cast<V&>(*v);
    }
};

TEST_F(TerrainControllerTest, VariablesAndTheirStreamRoundTrip)
{
    Core::Ref<SG::TerrainController> controller(new SG::TerrainController);
    EXPECT_EQ(controller->getName(), "TerrainCtrl");
    struct Expected {
        const char* key;
        // Held by reference because std::type_info cannot be copied; typeid objects live until the
        // program ends.
        const std::type_info& kind;
        const char* description;
        uint8_t flag1;
    };
    const Expected expected[] = {
        {"Scale", typeid(Core::Vector3Variable), "scale", 1},
        {"PatchSize", typeid(Core::EnumVariable), "size", 1},
        {"Movement Delta", typeid(Core::FloatVariable), "movement delta", 0},
        {"Rotation Delta", typeid(Core::FloatVariable), "rotation delta", 0},
    };
    // Four variables in total and four distinct keys found below: together they show that the
    // controller has no variable beyond the table.
    ASSERT_EQ(controller->getVariables().size(), 4u);
    for (const Expected& e : expected) {
        const Core::Ref<Core::Variable> v = controller->findVariable(e.key);
        ASSERT_TRUE(v) << e.key;
        EXPECT_EQ(dynamicType(*v), e.kind) << e.key;
        EXPECT_EQ(v->getDescription(), e.description) << e.key;
        EXPECT_EQ(v->getFlag1(), e.flag1) << e.key;
    }
    auto& size = variable<Core::EnumVariable>(*controller, "PatchSize");
    ASSERT_EQ(size.getEntries().size(), 6u);
    // Each size is a power of two plus one, since neighbouring patches share their border
    // vertices: 17 vertices a side span 16 cells.
    const int32_t values[] = {9, 17, 33, 65, 129, 257};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(size.getEntries()[i].value, values[i]);
        EXPECT_EQ(size.getEntries()[i].name, "PATCH_SIZE_" + std::to_string(values[i]));
    }
    EXPECT_EQ(size.getEntryValue(), 17);
    EXPECT_EQ(variable<Core::Vector3Variable>(*controller, "Scale").getValue().x, 0);

    // Changed values survive the round trip byte for byte.
    size.setValue(65);
    variable<Core::Vector3Variable>(*controller, "Scale").setValue({2, 0.5f, 3});
    variable<Core::FloatVariable>(*controller, "Rotation Delta").setValue(0.25f);
    const std::string bytes = SGFixtures::frameOf(controller);
    const auto read = SGFixtures::readFrame<SG::TerrainController>(bytes);
    ASSERT_TRUE(read);
    // Writing the read controller again compares all streamed fields at once. The checks that
    // follow are still needed, because a value lost by the writer would be missing from both byte
    // strings.
    EXPECT_EQ(SGFixtures::frameOf(read), bytes);
    EXPECT_EQ(variable<Core::EnumVariable>(*read, "PatchSize").getEntryValue(), 65);
    EXPECT_EQ(variable<Core::EnumVariable>(*read, "PatchSize").getEntries().size(), 6u);
    EXPECT_EQ(variable<Core::FloatVariable>(*read, "Rotation Delta").getValue(), 0.25f);
}

TEST_F(TerrainControllerTest, ApplyRebuildsOnANewScaleOrPatchSize)
{
    const auto terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(33), 17);
    Core::Ref<SG::TerrainController> controller(new SG::TerrainController);
    terrain->addController(controller);
    // Scale starts with x = 0, so it is set to the terrain's own scale here. With the default
    // patch size of 17 also matching, the first apply finds nothing to rebuild.
    variable<Core::Vector3Variable>(*controller, "Scale").setValue({1, 1, 1});
    variable<Core::FloatVariable>(*controller, "Movement Delta").setValue(2);
    variable<Core::FloatVariable>(*controller, "Rotation Delta").setValue(0.5f);

    Math::Matrix4 identity;
    Math::Matrix4::identity(identity);
    ASSERT_TRUE(terrain->refresh(Vis::Frustum(), {0, 40, 0}, {}, identity));
    controller->apply(0); // nothing differs: no rebuild, deltas taken
    EXPECT_EQ(terrain->getMovementDelta(), 2);
    EXPECT_EQ(terrain->getRotationDelta(), 0.5f);
    // False means the list from the first refresh is still current. A rebuild in apply would have
    // emptied it and made this call return true, as happens after the patch size changes below.
    EXPECT_FALSE(terrain->refresh(Vis::Frustum(), {0, 40, 0}, {}, identity));

    variable<Core::EnumVariable>(*controller, "PatchSize").setValue(9);
    controller->apply(0);
    EXPECT_EQ(terrain->getPatchSize(), 9);
    // The count is per side: 33 vertices have 32 cells, and 32 / 8 cells per patch gives 4.
    EXPECT_EQ(terrain->getPatchCount(), 4);
    EXPECT_TRUE(terrain->getIndices().empty()) << "the old list would index the old grid";
    EXPECT_TRUE(terrain->refresh(Vis::Frustum(), {0, 40, 0}, {}, identity)) << "the camera still";

    variable<Core::Vector3Variable>(*controller, "Scale").setValue({2, 1, 2});
    controller->apply(0);
    EXPECT_EQ(terrain->getScale().x, 2);
    // The grid is centred on the origin, so the first of 33 columns lies at -16 and a scale of 2
    // moves it to -32.
    EXPECT_EQ(terrain->getVertices().front().position.x, -32);
    // 81 * 4 = 324 is the square of patch size times scale, (9 * 2) squared, so thresholds must be
    // recomputed along with the vertices.
    EXPECT_EQ(terrain->getLodThresholds().front(), 81 * 4);
}

TEST_F(TerrainControllerTest, DoesNothingWithoutATerrain)
{
    // The first two applies, with no parent and then with a plain group as parent, have no result
    // to compare: they pass by returning normally.
    Core::Ref<SG::TerrainController> controller(new SG::TerrainController);
    controller->apply(0);
    Core::Ref<SG::Group> group(new SG::Group);
    group->addController(controller);
    controller->apply(0);
    // A patch-size entry of 1 (streamed) leaves a grid without patches.
    const auto terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(17), 9);
    Core::Ref<SG::TerrainController> odd(new SG::TerrainController);
    // The value 1 is not among the six built-in entries, so it must be added before it can be
    // selected.
    variable<Core::EnumVariable>(*odd, "PatchSize").addEntry("PATCH_SIZE_1", 1);
    variable<Core::EnumVariable>(*odd, "PatchSize").setValue(1);
    variable<Core::Vector3Variable>(*odd, "Scale").setValue({1, 1, 1});
    terrain->addController(odd);
    odd->apply(0);
    EXPECT_FALSE(terrain->getVertices().empty());
    EXPECT_TRUE(terrain->getPatches().empty());
}

} // namespace
