// CameraKey: one timed camera switch of a scene: from `time` (scene seconds) on, the scene
// looks through `camera`. The camera is found by name when the scene is read; a name that
// names no node leaves it null, and the name is kept so the scene writes it back as read.
#pragma once

#include "Core/Ref.h"
#include "SG/core/Node.h"

#include <string>

namespace SG {

struct CameraKey {
    Core::Ref<Node> camera; // null when the stream named no node of the tree
    float time = 0;
    std::string cameraName; // as read; written when the camera is null

    // The key order: by time ascending, NaN times after all others (and equal to each
    // other), so sorting stays a strict weak order whatever the stream holds.
    static bool lessByTime(const CameraKey& a, const CameraKey& b);
};

} // namespace SG
