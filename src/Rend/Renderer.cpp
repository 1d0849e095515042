#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>

namespace Rend {

Renderer* currentRenderer = nullptr;

Renderer::Renderer()
    : lightSlots(kInitialLightSlots, nullptr)
{
    createDefaultStates();
    currentRenderer = this;
}

Renderer::~Renderer()
{
    // Effects and resources reach the renderer through this pointer: never leave it dangling.
    if (currentRenderer == this)
        currentRenderer = nullptr;
}

void Renderer::run()
{
    open();

    GLint units = 1;
    if (GLEW_ARB_multitexture)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    textureUnitCount = std::min<GLint>(units, kMaxTextureUnits);

    // The clock starts after the whole start-up, however long the application's loading took.
    resetTimer();
    while (processMessages()) {
        if (!windowSettings.eventDriven) {
            updateTimer();
            onIdle(static_cast<float>(getTime()));
        }
        onDisplay();
        swapBuffers();
    }
}

void Renderer::shutdown()
{
    releaseBindings();
    for (Core::Ref<State>& state : defaultStates)
        state = nullptr;
    camera = nullptr;
    lightSlots.clear();
    vertexBuffer.reset();
    vertexCount = 0;
    vertexCapacity = 0;
}

void Renderer::disableLightUnit(int unit)
{
    glDisable(GL_LIGHT0 + unit);
}

void Renderer::removeAllLights()
{
    if (lightSlots.empty())
        return;
    // The slot bits cover 32 slots; never shift past them whatever the count says.
    const int slots = std::min({lightSlotCount, static_cast<int32_t>(lightSlots.size()), int32_t(32)});
    for (int i = 0; i < slots; ++i) {
        if (!lightSlots[i])
            continue;
        lightSlots[i] = nullptr;
        lightSlotBits &= ~(1u << i);
        disableLightUnit(i);
        if (lightSlotBits == 0)
            glDisable(GL_LIGHTING);
    }
    lightSlotBits = 0;
}

} // namespace Rend
