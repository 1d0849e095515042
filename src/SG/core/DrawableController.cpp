/*
 * Lets an integer variable decide, at each apply, whether the owner node is drawn.
 */
#include "SG/core/DrawableController.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/Value.h"
#include "SG/core/Node.h"

namespace SG {

DrawableController::DrawableController()
{
    setName("Drawable");
    addVariable("Drawable", Core::Ref<Core::Variable>(new Core::IntegerVariable), "drawable");
}

void DrawableController::apply(float timeSec)
{
    Node* node = ownerAs<Node>();
    if (!node)
        return;
    Core::IntegerValue drawable;
    // Seeded with the present flag, so an evaluation that writes nothing hands the same flag back:
    // a hidden node stays 0, hence hidden.
    drawable.setValue(node->isDrawable() ? 1 : 0);
    evaluate("Drawable", timeSec, &drawable);
    node->setDrawable(drawable.getValue() != 0);
}

} // namespace SG
