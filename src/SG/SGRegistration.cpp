/*
 * Fills the class registry with the scene graph's concrete classes: nodes, cameras, lights,
 * controllers, particle parts and resources. One helper template turns a type, its creator and a
 * name into a registry row, and one function calls it for each class in a fixed order. The only
 * state is the registry singleton, which receives the rows; nothing is kept here. The headers are
 * included because the helper needs complete types, both for typeid(T) and to construct the
 * creator.
 */
#include "SG/SGRegistration.h"

#include "Core/stream/ClassRegistry.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/core/TransformController.h"
#include "SG/deform/BendController.h"
#include "SG/deform/edit/BevelController.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/LazyPointsController.h"
#include "SG/deform/MeltController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/deform/PerlinController.h"
#include "SG/deform/Pole1DController.h"
#include "SG/deform/Pole2DController.h"
#include "SG/deform/SinNormalController.h"
#include "SG/deform/SinWaveController.h"
#include "SG/deform/Taper1DController.h"
#include "SG/deform/Taper2DController.h"
#include "SG/deform/TwistController.h"
#include "SG/deform/VectorSlimeController.h"
#include "SG/deform/VortexController.h"
#include "SG/deform/WaveController.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/LightShaftController.h"
#include "SG/geometry/Pipe.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/geometry/Terrain.h"
#include "SG/geometry/TerrainController.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/Model.h"
#include "SG/particles/emitters/BrownianEmitter.h"
#include "SG/particles/emitters/BubbleEmitter.h"
#include "SG/particles/emitters/FireEmitter.h"
#include "SG/particles/operators/Force.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/emitters/NewtonEmitter.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/emitters/RainEmitter.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/operators/ReflectionPlane.h"
#include "SG/particles/operators/ReflectionSphere.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/emitters/SplineEmitter.h"
#include "SG/particles/operators/VortexForce.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"
#include "SG/scene/SceneResource.h"

#include <typeinfo>

namespace SG {

namespace {

// One registry row: the class's run-time type, its plain name and a new creator.
template <class T, class Creator>
void add(const char* name)
{
    // T is named explicitly, so typeid gives that exact class and no object is needed; a base
    // class's row does not cover the classes derived from it. The creator is built afresh on each
    // call and handed over in a Ref, so nothing here deletes it. T, Creator and the name are three
    // separate arguments: the compiler does not check that the creator makes a T or that the name
    // spells it.
    Core::ClassRegistry::instance().registerClass(typeid(T), name, Core::Ref<Core::Creator>(new Creator()));
}

} // namespace

// A new class needs its header above and one row here, with type, creator and name agreeing. A row
// such as add<Clone, MeshCreator>("Clone") would still compile, yet it would tie a mesh creator to
// the Clone type and name. No row reads the result of another, so the sequence is a convention
// that this list alone holds.
void registerClasses()
{
    // In the fixed registration order: each class's row stands at its place in it.
    add<Array, ArrayCreator>("Array");
    add<Billboard, BillboardCreator>("Billboard");
    add<Clone, CloneCreator>("Clone");
    // The two camera kinds have rows, but their base Camera has none: computeFrustumPlanes is pure
    // virtual there, so no creator could make a plain Camera.
    add<PerspectiveCamera, PerspectiveCameraCreator>("PerspectiveCamera");
    add<OrthographicCamera, OrthographicCameraCreator>("OrthographicCamera");
    add<Particles, ParticlesCreator>("Particles");
    add<Mesh, MeshCreator>("Mesh");
    add<Model, ModelCreator>("Model");
    add<Pipe, PipeCreator>("Pipe");
    add<SplineOutline, SplineOutlineCreator>("SplineOutline");
    add<LightShaft, LightShaftCreator>("LightShaft");
    add<SoftMesh, SoftMeshCreator>("SoftMesh");
    add<Terrain, TerrainCreator>("Terrain");
    add<ParticleMesh, ParticleMeshCreator>("ParticleMesh");
    add<DirectionalLight, DirectionalLightCreator>("DirectionalLight");
    add<SpotLight, SpotLightCreator>("SpotLight");
    add<PointLight, PointLightCreator>("PointLight");
    add<ProjectiveLight, ProjectiveLightCreator>("ProjectiveLight");
    add<Switch, SwitchCreator>("Switch");
    // A group adds nothing to the node's stream fields, so its body alone would not tell it from
    // another plain node; its own row gives it a distinct type and name.
    add<Group, GroupCreator>("Group");
    add<IKController, IKControllerCreator>("IKController");
    add<IKGoal, IKGoalCreator>("IKGoal");
    add<IKJoint, IKJointCreator>("IKJoint");
    add<BendController, BendControllerCreator>("BendController");
    add<BevelController, BevelControllerCreator>("BevelController");
    add<ExtrudeController, ExtrudeControllerCreator>("ExtrudeController");
    add<Pole1DController, Pole1DControllerCreator>("Pole1DController");
    add<Pole2DController, Pole2DControllerCreator>("Pole2DController");
    add<Taper1DController, Taper1DControllerCreator>("Taper1DController");
    add<Taper2DController, Taper2DControllerCreator>("Taper2DController");
    add<TwistController, TwistControllerCreator>("TwistController");
    add<SinWaveController, SinWaveControllerCreator>("SinWaveController");
    add<VortexController, VortexControllerCreator>("VortexController");
    add<SinNormalController, SinNormalControllerCreator>("SinNormalController");
    add<WaveController, WaveControllerCreator>("WaveController");
    // An object from this creator already has its "Field Of View" variable at 45, because the
    // constructor adds it. A variable read later under the same key takes its place.
    add<FieldOfViewController, FieldOfViewControllerCreator>("FieldOfViewController");
    // The exact type matters beyond the stream: Node::addController tests for TransformController
    // and lets the one it finds answer the node's position, scale, rotation and pivot queries at a
    // given time.
    add<TransformController, TransformControllerCreator>("TransformController");
    add<PerlinController, PerlinControllerCreator>("PerlinController");
    add<MeltController, MeltControllerCreator>("MeltController");
    add<VectorSlimeController, VectorSlimeControllerCreator>("VectorSlimeController");
    add<LazyPointsController, LazyPointsControllerCreator>("LazyPointsController");
    // Scene and ScenePPL each need a row of their own, since a row stands for one run-time type,
    // and each has its own creator.
    add<Scene, SceneCreator>("Scene");
    add<ScenePPL, ScenePPLCreator>("ScenePPL");
    add<SceneResource, SceneResourceCreator>("SceneResource");
    add<MeshResource, MeshResourceCreator>("MeshResource");
    add<RadialForce, RadialForceCreator>("RadialForce");
    add<ReflectionPlane, ReflectionPlaneCreator>("ReflectionPlane");
    add<ReflectionSphere, ReflectionSphereCreator>("ReflectionSphere");
    add<ReflectionMesh, ReflectionMeshCreator>("ReflectionMesh");
    add<Force, ForceCreator>("Force");
    add<ForceToVelocity, ForceToVelocityCreator>("ForceToVelocity");
    add<BubbleEmitter, BubbleEmitterCreator>("BubbleEmitter");
    add<FireEmitter, FireEmitterCreator>("FireEmitter");
    add<NewtonEmitter, NewtonEmitterCreator>("NewtonEmitter");
    add<RainEmitter, RainEmitterCreator>("RainEmitter");
    add<SmokeEmitter, SmokeEmitterCreator>("SmokeEmitter");
    add<SphereEmitter, SphereEmitterCreator>("SphereEmitter");
    add<BrownianEmitter, BrownianEmitterCreator>("BrownianEmitter");
    add<SplineEmitter, SplineEmitterCreator>("SplineEmitter");
    // The rows are not grouped by kind: this deformer stands among the emitters and later
    // controllers, apart from the other deformers above. Keep such rows where they are, because
    // their place is part of the fixed order.
    add<MorphController, MorphControllerCreator>("MorphController");
    add<ParticleEmitterController, ParticleEmitterControllerCreator>("ParticleEmitterController");
    add<SplineOutlineController, SplineOutlineControllerCreator>("SplineOutlineController");
    add<LightShaftController, LightShaftControllerCreator>("LightShaftController");
    add<TerrainController, TerrainControllerCreator>("TerrainController");
    // As with the field of view, the constructor supplies the "Drawable" variable, so a freshly
    // created controller can be applied before anything is read into it.
    add<DrawableController, DrawableControllerCreator>("DrawableController");
    add<LightController, LightControllerCreator>("LightController");
    add<PointLightController, PointLightControllerCreator>("PointLightController");
    // Last by order, not by kind; moving it up beside RadialForce would shift the place of each
    // row between.
    add<VortexForce, VortexForceCreator>("VortexForce");
}

} // namespace SG
