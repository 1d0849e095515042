// Bounds: the abstract bounding volume a scene node tests against the view frustum.
#pragma once

namespace Vis {

class Frustum;

class Bounds {
public:
    virtual ~Bounds() = default;
    virtual bool isVisible(const Frustum& frustum) const = 0;
};

} // namespace Vis
