/*
 * Carries the renderer from construction through the frame loop to shutdown, and frees its light
 * slots. The loop runs until processMessages returns false. Slots and their bit mask change
 * together, so a zero mask means no light is held.
 */
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>

namespace Rend {

Renderer* currentRenderer = nullptr;

Renderer::Renderer()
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
    // Asked after open, as the query needs a current context; a driver reporting 32 units gives 8,
    // the size of textureUnits.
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
    screen.release();
    for (Core::Ref<State>& state : defaultStates)
        state = nullptr;
    camera = nullptr;
    lightSlots.clear();
    // At zero, getLightInSlot returns null and never indexes the emptied vector.
    lightSlotCount = 0;
    lightSlotBits = 0;
    vertexBuffer.reset();
    vertexCount = 0;
    vertexCapacity = 0;
}

void Renderer::disableLightUnit(int unit)
{
    glDisable(GL_LIGHT0 + unit);
}

void Renderer::freeLightSlot(int slot)
{
    lightSlots[slot] = nullptr;
    lightSlotBits &= ~(1u << slot);
    disableLightUnit(slot);
}

void Renderer::removeAllLights()
{
    if (lightSlots.empty())
        return;
    for (int i = 0; i < lightSlotCount; ++i) {
        if (!lightSlots[i])
            continue;
        freeLightSlot(i);
        // With lights in slots 0 and 2 the mask goes 5, 4, 0, so lighting stays on until slot 2 is
        // freed.
        if (lightSlotBits == 0)
            glDisable(GL_LIGHTING);
    }
    lightSlotBits = 0;
}

SG::Light* Renderer::getLightInSlot(int slot) const
{
    return slot >= 0 && slot < lightSlotCount ? lightSlots[slot] : nullptr;
}

} // namespace Rend
