/*
 * Supplies the key order that Scene's stable sorts and binary camera search rely on.
 */
#include "SG/scene/CameraKey.h"

#include "SG/core/Node.h"

#include <cmath>

namespace SG {

bool CameraKey::lessByTime(const CameraKey& a, const CameraKey& b)
{
    if (std::isnan(a.time))
        return false;
    return std::isnan(b.time) || a.time < b.time;
}

} // namespace SG
