#include "show/stages/StageParts.h"

#include "show/TrackParts.h"

#include "Core/VectorVariable.h"
#include "SG/core/TransformController.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>

namespace Show {

Core::Ref<SG::Scene> emptyScene(const std::string& name)
{
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName(name);
    scene->setRoot(named<SG::Group>(name));
    return scene;
}

Core::Ref<SG::Group> turningGroup(const std::string& name, const char* aboutY, const char* aboutX, const char* aboutZ)
{
    auto group = named<SG::Group>(name);
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    auto rotation = variable<Core::Vector3Variable>(*transform, "Rotation");
    const char* expressions[] = {aboutY, aboutX, aboutZ};
    for (int c = 0; c < 3; ++c)
        if (*expressions[c])
            rotation->setFunction(c, expression(expressions[c]));
    group->addController(transform);
    return group;
}

Math::Vector3 lookAtRotation(const Math::Vector3& eye, const Math::Vector3& target)
{
    const Math::Vector3 d = target - eye;
    // The view undoes the node's turn, so the angles carry the opposite signs of a
    // forward rotation: a positive pitch looks down.
    const float yaw = std::atan2(d.x, -d.z);
    const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
    return {yaw, pitch, 0};
}

Core::Ref<SG::PerspectiveCamera> lookAtCamera(const std::string& name, const Math::Vector3& eye,
                                              const Math::Vector3& target, float fieldOfView)
{
    auto camera = named<SG::PerspectiveCamera>(name);
    camera->setPosition(eye);
    camera->setRotation(lookAtRotation(eye, target));
    camera->setFieldOfView(fieldOfView);
    return camera;
}

Core::Ref<SG::Model> model(const std::string& name, const std::string& mesh)
{
    Core::Ref<SG::Mesh> found = SG::MeshLibrary::instance().find(mesh);
    if (!found)
        throw std::logic_error("no mesh \"" + mesh + "\" in the library");
    auto node = named<SG::Model>(name);
    node->setMesh(found);
    return node;
}

} // namespace Show
