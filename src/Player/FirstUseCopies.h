// FirstUseCopies: the load's last step. Makes the GL copies a show's first use of its
// content would make (every mesh drawn from buffers gets its buffers, every texture its GL
// texture with its mip levels), so that the first frame costs what any other does. Leaves
// the GL state as it found it, so the frames drawn after it are those drawn without it; a
// texture the driver cannot make is left for its first bind to report. Programs are linked
// as they are read, not here. Needs the renderer's context.
#pragma once

#include "Core/container/ProgressCallback.h"

class FirstUseCopies {
public:
    // Tells `progress` the fraction of the textures made after each (meshes are quick).
    static void make(Core::ProgressCallback* progress = nullptr);
};
