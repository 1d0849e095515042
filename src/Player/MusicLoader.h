// MusicLoader: applied to every resource of the container in order, it makes each
// resource whose name holds ".mp3" or ".ogg" (anywhere in the name) the music, so the
// last such resource wins. Other resources are left alone.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"

#include <string>

struct MusicLoader {
    static bool isMusicName(const std::string& name);
    void operator()(const Core::Ref<Core::Resource>& resource) const; // musicLoad; throws on bad music
};
