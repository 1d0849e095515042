// StageGLTest: one 3D stage of the show, written by the show's writers into a container of
// its own, read back as the player reads it and played through a scene effect with the
// renderer's clock running, so particle systems step as in the player.
#pragma once

#include "SG/support/SceneGLTest.h"
#include "SG/support/WindowPixels.h"

#include "show/ShowWriter.h"
#include "show/stages/Stages.h"

#include "Core/container/PPCFormat.h"
#include "Core/Ref.h"
#include "Core/container/ResourceReader.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "Img/ImageLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class StageGLTest : public SceneGLTest {
protected:
    void TearDown() override;

    // Writes the stage of that name alone and reads it back; its scene is then `scene`.
    void loadStage(const char* name);

    // The window after the frames of the second before `timeSec`, 30 a second.
    std::vector<uint8_t> frameAt(float timeSec);

    // One frame at `timeSec` into the cleared window, after one step of the renderer's clock.
    void drawFrame(float timeSec);
    // The same with the renderer's frame time set to `frameTimeSec`, as if the clock had
    // stepped by that much: frames paced by the test alone, whatever the machine's speed.
    void drawFrame(float timeSec, double frameTimeSec);

    // Takes the named nodes out of the scene.
    void removeNodes(std::initializer_list<const char*> names);

    // Pixels whose largest channel difference exceeds 24 levels.
    static size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

    Core::Ref<EFX::SceneEffect> effect;
    Core::Ref<SG::Scene> scene;
};

namespace StageGL {

inline void emptyLibraries()
{
    RendTest::glRenderer().unbindAllTextures();
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    Img::ImageLibrary::destroyInstance();
}

inline const Show::Stage& stageNamed(const char* name)
{
    for (size_t i = 0; i < Show::kStageCount; ++i)
        if (std::string(Show::stages()[i].name) == name)
            return Show::stages()[i];
    throw std::logic_error(std::string("no stage ") + name);
}

} // namespace StageGL

inline void StageGLTest::TearDown()
{
    renderer().setFrameTimeOverride(-1);
    effect = nullptr;
    scene = nullptr;
    StageGL::emptyLibraries();
    SceneGLTest::TearDown();
}

inline void StageGLTest::loadStage(const char* name)
{
    EFX::registerClasses();
    const std::string file = testing::TempDir() + "stage-" + name + "-" + std::to_string(getpid()) + ".ppc";
    {
        Show::ShowWriter writer;
        Show::StageKit kit{writer};
        SG::SceneLibrary::instance().add(StageGL::stageNamed(name).make(kit));
        writer.add(Core::Ref<Core::Resource>(new SG::SceneResource), SG::SceneResource::kLoadOrder);
        writer.addRendererResource();
        writer.save(file);
    }
    StageGL::emptyLibraries();
    Img::ImageLibrary::instance();
    Core::ResourceReaderPPC(Core::Ref<Core::PPCFormat>(new Core::PPCFormat)).open(file);
    std::remove(file.c_str());

    effect = new EFX::SceneEffect;
    Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue(name);
    scene = effect->getScene();
}

inline std::vector<uint8_t> StageGLTest::frameAt(float timeSec)
{
    constexpr int kFrames = 30;
    for (int frame = kFrames; frame >= 0; --frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kFrames)); // the clock's step at least
        drawFrame(timeSec - float(frame) / kFrames);
    }
    return windowPixels(renderer());
}

inline void StageGLTest::drawFrame(float timeSec)
{
    renderer().updateTimer();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    effect->render(&renderer(), timeSec);
}

inline void StageGLTest::drawFrame(float timeSec, double frameTimeSec)
{
    renderer().setFrameTimeOverride(frameTimeSec);
    drawFrame(timeSec);
    renderer().setFrameTimeOverride(-1);
}

inline void StageGLTest::removeNodes(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const Core::Ref<Core::Node> node = scene->getRoot()->findNode(name);
        if (!node || !node->getParent())
            throw std::logic_error(std::string("no node ") + name + " below the root");
        node->getParent()->removeChild(node);
    }
}

inline size_t StageGLTest::differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
        differing += most > 24;
    }
    return differing;
}
