// CameraCollector: collects the drawable nodes whose world bounds pass the global
// renderer's current view frustum (the one its last setCamera built), writing each one's
// distance from the eye as its depth. Children are visited whatever their parent gave.
#pragma once

#include "Math/Vector3.h"
#include "SG/scene/Collector.h"

namespace SG {

class CameraCollector : public Collector {
public:
    explicit CameraCollector(const Math::Vector3& eye);
    ~CameraCollector() override;

    int visit(const Core::Ref<Node>& node) override;

    const Math::Vector3& getEye() const { return eye_; }

private:
    Math::Vector3 eye_;
};

} // namespace SG
