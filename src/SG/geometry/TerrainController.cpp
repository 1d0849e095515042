/*
 * Each apply copies the terrain's present settings into the value members, lets the keyed
 * variables overwrite them, and hands the results back to the terrain. The two deltas are passed
 * on at once, while scale and patch size are compared first, because a change in either rebuilds
 * the grid. The constructor registers the variables under the names that apply evaluates, so both
 * sets of strings must match.
 */
#include "SG/geometry/TerrainController.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/geometry/Terrain.h"

namespace SG {

TerrainController::TerrainController()
{
    setName("TerrainCtrl");
    Core::Ref<Core::Vector3Variable> scale(new Core::Vector3Variable);
    addVariable("Scale", scale, "scale");
    scale->setValue({0, 0, 0});
    scale->setFlag1(1);

    Core::Ref<Core::EnumVariable> patchSize(new Core::EnumVariable);
    addVariable("PatchSize", patchSize, "size");
    // Each size is a power of two plus one, such as 17 = 16 + 1, and is itself the entry's value,
    // so apply can pass it on unconverted.
    for (int32_t size : {9, 17, 33, 65, 129, 257})
        patchSize->addEntry("PATCH_SIZE_" + std::to_string(size), size);
    patchSize->setValue(17);
    patchSize->setFlag1(1);

    Core::Ref<Core::FloatVariable> movementDelta(new Core::FloatVariable);
    addVariable("Movement Delta", movementDelta, "movement delta");
    movementDelta->setValue(0);
    Core::Ref<Core::FloatVariable> rotationDelta(new Core::FloatVariable);
    addVariable("Rotation Delta", rotationDelta, "rotation delta");
    rotationDelta->setValue(0);
}

Core::FrameCost TerrainController::frameCost() const
{
    const Terrain* terrain = ownerAs<Terrain>();
    return terrain ? terrain->rebuildCost() : Core::FrameCost{};
}

void TerrainController::apply(float timeSec)
{
    Terrain* terrain = ownerAs<Terrain>();
    if (!terrain)
        return;
    // A key missing from the map (or of another kind) leaves its setting as it is.
    scale_.setValue(terrain->getScale());
    patchSize_.setValue(terrain->getPatchSize());
    movementDelta_.setValue(terrain->getMovementDelta());
    rotationDelta_.setValue(terrain->getRotationDelta());
    evaluate("Scale", timeSec, &scale_);
    evaluate("PatchSize", timeSec, &patchSize_);
    evaluate("Movement Delta", timeSec, &movementDelta_);
    terrain->setMovementDelta(movementDelta_.getValue());
    evaluate("Rotation Delta", timeSec, &rotationDelta_);
    terrain->setRotationDelta(rotationDelta_.getValue());

    const Math::Vector3 scale = scale_.getValue(), current = terrain->getScale();
    // The comparison is exact: a held scale costs no rebuild, but going from 2 to 2.001 does.
    if (scale.x != current.x || scale.y != current.y || scale.z != current.z ||
        patchSize_.getValue() != terrain->getPatchSize()) {
        // Both settings must be in place before setHeightMap, which rebuilds the grid from the map
        // the terrain already has.
        terrain->setScale(scale);
        terrain->setPatchSize(patchSize_.getValue());
        terrain->setHeightMap(terrain->getHeightMap());
    }
}

} // namespace SG
