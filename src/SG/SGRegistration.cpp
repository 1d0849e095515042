#include "SG/SGRegistration.h"

#include "Core/ClassRegistry.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/Pipe.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/Model.h"

#include <typeinfo>

namespace SG {

namespace {

// One registry row: the class's run-time type, its plain name and a new creator.
template <class T, class Creator>
void add(const char* name)
{
    Core::ClassRegistry::instance().registerClass(typeid(T), name, Core::Ref<Core::Creator>(new Creator()));
}

} // namespace

void registerClasses()
{
    // In the fixed registration order: each class's row stands at its place in it.
    add<Mesh, MeshCreator>("Mesh");
    add<Model, ModelCreator>("Model");
    add<Pipe, PipeCreator>("Pipe");
    add<Switch, SwitchCreator>("Switch");
    add<Group, GroupCreator>("Group");
    add<IKController, IKControllerCreator>("IKController");
    add<IKGoal, IKGoalCreator>("IKGoal");
    add<IKJoint, IKJointCreator>("IKJoint");
    add<TransformController, TransformControllerCreator>("TransformController");
    add<MeshResource, MeshResourceCreator>("MeshResource");
}

} // namespace SG
