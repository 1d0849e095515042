/*
 * Delegates to the two library singletons; a null progress is handed on unchanged.
 */
#include "Player/FirstUseCopies.h"

#include "Rend/textures/TextureLibrary.h"
#include "SG/mesh/MeshLibrary.h"

void FirstUseCopies::make(Core::ProgressCallback* progress)
{
    SG::MeshLibrary::instance().createBuffers();
    Rend::TextureLibrary::instance().createAll(progress);
}
