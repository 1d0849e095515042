// ProgressCallback: told the fraction of container entries read or written so far.
#pragma once

namespace Core {

class ProgressCallback {
public:
    virtual ~ProgressCallback() = default;
    virtual void progress(float fraction) = 0;
};

} // namespace Core
