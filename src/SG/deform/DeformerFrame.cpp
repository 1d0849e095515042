/*
 * Supplies the common parts of a deformer: declaring parameters, finding the mesh, estimating the
 * work and reading parameters at one time. DeformerParameters carries a flag that goes false at
 * the first value that is not finite and stays so. Callers therefore read what they need and test
 * finite() once, before they move a vertex.
 */
#include "SG/deform/DeformerFrame.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorVariable.h"
#include "SG/core/Controller.h"
#include "SG/mesh/Model.h"

#include <cmath>

namespace SG {

void addIntegerParameter(Core::VariableMap& variables, const char* key, const char* description,
                         int32_t value)
{
    Core::Ref<Core::IntegerVariable> variable(new Core::IntegerVariable);
    variables.addVariable(key, variable, description);
    variable->setFlag1(1);
    variable->setValue(value);
}

void addFloatParameter(Core::VariableMap& variables, const char* key, const char* description, float value)
{
    Core::Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variables.addVariable(key, variable, description);
    variable->setValue(value);
}

void addVectorParameter(Core::VariableMap& variables, const char* key, const char* description,
                        const Math::Vector3& value)
{
    Core::Ref<Core::Vector3Variable> variable(new Core::Vector3Variable);
    variables.addVariable(key, variable, description);
    variable->setValue(value);
}

Core::Ref<Mesh> deformableMesh(const Controller& controller)
{
    // The cast gives null both for a missing owner and for one that is not a Model, so one test
    // covers the two.
    const Model* model = dynamic_cast<const Model*>(controller.getOwner().get());
    if (!model)
        return Core::Ref<Mesh>();
    Core::Ref<Mesh> mesh = model->getMesh();
    if (!mesh || mesh->hasFlags(Mesh::kBuffers))
        return Core::Ref<Mesh>();
    return mesh;
}

Core::FrameCost deformCost(const Controller& controller, int64_t moved)
{
    Core::FrameCost cost;
    if (const Core::Ref<Mesh> mesh = deformableMesh(controller)) {
        const double vertices = mesh->getVertexCount();
        // For 100 vertices and 180 faces this is 100 + 100 + 540 = 740, or 670 when only 30
        // vertices move: the normals are rebuilt for the whole mesh either way.
        cost.vertices = (moved < 0 ? vertices : double(moved)) + vertices + 3.0 * mesh->getFaceCount();
    }
    return cost;
}

DeformerParameters::DeformerParameters(const Core::VariableMap& variables, float timeSec)
    : variables_(variables), timeSec_(timeSec), finite_(std::isfinite(timeSec))
{
}

int32_t DeformerParameters::integer(std::string_view key)
{
    // Once the flag is false this returns the last integer read, or 0. An integer cannot be NaN or
    // infinite, so it never changes the flag itself.
    if (finite_)
        variables_.evaluate(key, timeSec_, &integer_);
    return integer_.getValue();
}

float DeformerParameters::number(std::string_view key)
{
    if (finite_)
        variables_.evaluate(key, timeSec_, &number_);
    const float value = number_.getValue();
    // The bad value is still returned, so it must not be used before finite() is tested. A later
    // finite value does not set the flag back.
    finite_ = finite_ && std::isfinite(value);
    return value;
}

Math::Vector3 DeformerParameters::vector(std::string_view key)
{
    if (finite_)
        variables_.evaluate(key, timeSec_, &vector_);
    const Math::Vector3& value = vector_.getValue();
    // One bad component is enough to stop the deformer, since it would spread to the vertices
    // computed from it.
    finite_ = finite_ && std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
    return value;
}

} // namespace SG
