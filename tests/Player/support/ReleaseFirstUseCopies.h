// ReleaseFirstUseCopies: lets go of what a show's first use makes in GL (every texture's
// GL texture, every library mesh's buffers), so that the next frame, or the load's last
// step (FirstUseCopies), makes them again as after a fresh load.
#pragma once

#include "Rend/GLTest.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/MeshLibrary.h"

inline void releaseFirstUseCopies()
{
    RendTest::glRenderer().unbindAllTextures();
    for (const auto& texture : Rend::TextureLibrary::instance().getTextures())
        texture->release();
    for (const auto& mesh : SG::MeshLibrary::instance().getMeshes()) {
        mesh->deleteVertexBuffer();
        mesh->deleteIndexBuffer();
    }
}
