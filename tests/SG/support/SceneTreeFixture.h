// SceneTreeFixture: a small scene tree with controllers, both camera kinds and every light
// kind, made in code; the stream tests and the scene fuzzer's seeds start from it.
#pragma once

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/TransformController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/support/StreamFixtures.h"

namespace SceneTreeFixture {

// The point light's flare shader, added to the shader library when missing.
inline Core::Ref<Rend::Shader> flareShader()
{
    Rend::ShaderLibrary& library = Rend::ShaderLibrary::instance();
    if (!library.findShader("flare"))
        library.addShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
    return library.findShader("flare");
}

// eye (perspective camera; field-of-view and transform controllers)
//   box (orthographic camera) with sun (directional) and cone (spot)
//   bulb (point light with a flare) with slide (projective)
inline Core::Ref<SG::PerspectiveCamera> makeTree()
{
    Core::Ref<SG::PerspectiveCamera> root(new SG::PerspectiveCamera);
    root->setName("eye");
    root->setRange(0.5f, 900);
    root->setFieldOfView(70);
    Core::Ref<SG::FieldOfViewController> fov(new SG::FieldOfViewController);
    Core::refCast<Core::FloatVariable>(fov->findVariable("Field Of View"))->setValue(33);
    root->addController(fov);
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    Core::refCast<Core::Vector3Variable>(transform->findVariable("Position"))
        ->setEnvelope(SGFixtures::ramp({0, 1, 2}, {3, 4, 5}));
    root->addController(transform);

    Core::Ref<SG::OrthographicCamera> box(new SG::OrthographicCamera);
    box->setName("box");
    box->setWidth(20);
    box->setCastsShadows(true);
    Core::Ref<SG::DirectionalLight> sun(new SG::DirectionalLight);
    sun->setName("sun");
    sun->setRotation({0.1f, 0.2f, 0.3f});
    Core::Ref<SG::SpotLight> cone(new SG::SpotLight);
    cone->setName("cone");
    cone->setCutoff(30);
    cone->setAttenuation(1, 0.125f, 0.0625f);
    Core::Ref<SG::PointLight> bulb(new SG::PointLight);
    bulb->setName("bulb");
    bulb->setShader(flareShader());
    bulb->setAttenuation(1, 0.5f, 0);
    bulb->setLit(false);
    Core::Ref<SG::ProjectiveLight> slide(new SG::ProjectiveLight);
    slide->setName("slide");
    slide->setAngle(12);
    root->addChild(box);
    box->addChild(sun);
    box->addChild(cone);
    root->addChild(bulb);
    bulb->addChild(slide);
    return root;
}

} // namespace SceneTreeFixture
