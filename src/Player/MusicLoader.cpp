/*
 * Passes resources with a music name to musicLoad and lets its exceptions through.
 */
#include "Player/MusicLoader.h"

#include "Player/Music.h"

bool MusicLoader::isMusicName(const std::string& name)
{
    // Case matters: "a.mp3.bak" matches, "A.MP3" does not.
    return name.find(".mp3") != std::string::npos || name.find(".ogg") != std::string::npos;
}

void MusicLoader::operator()(const Core::Ref<Core::Resource>& resource) const
{
    if (resource && isMusicName(resource->getName()))
        musicLoad(resource);
}
