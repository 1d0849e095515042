#include "SG/core/Group.h"

namespace SG {

Group::Group() = default;

} // namespace SG
