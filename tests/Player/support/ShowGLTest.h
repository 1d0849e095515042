// ShowGLTest: a GL test that reads a show written with the project's writers into this
// process as the player reads it, and draws and reads back frames as the player draws them.
#pragma once

#include "Rend/GLTest.h"

#include "Core/container/PPCFormat.h"
#include "Core/stream/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "Img/ImageLibrary.h"
#include "Math/MathRegistration.h"
#include "Rend/RendRegistration.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

class ShowGLTest : public RendTest::GLTest {
protected:
    // Every class a show's container may name, registered afresh.
    static void registerShowClasses()
    {
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
        Rend::registerClasses();
    }

    static void destroyLibraries()
    {
        RendTest::glRenderer().unbindAllTextures();
        SG::SceneLibrary::destroyInstance();
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
    }

    // Where a test writes its show: the temporary folder, one file a process.
    static std::filesystem::path showFile(const std::string& stem)
    {
        return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".ppc");
    }

    // Reads the written show into emptied libraries (the writer leaves its own in them) and
    // removes the file.
    static Core::Ref<Core::PPCFormat> readShow(const std::filesystem::path& file)
    {
        destroyLibraries();
        Rend::TextureLibrary::instance().init();
        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
        container->load(file.string());
        std::filesystem::remove(file);
        return container;
    }

    // Clears to a grey and resets the view and the renderer's states, as the player's frame does.
    void beginFrame(float grey)
    {
        glClearColor(grey, grey, grey, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer().resetViewport();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        renderer().resetStateMask();
        renderer().applyDefaultStates();
    }

    // The window's pixels, RGBA rows from the bottom, into `pixels` (width * height * 4 bytes).
    static void readWindow(int width, int height, uint8_t* pixels)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
};
