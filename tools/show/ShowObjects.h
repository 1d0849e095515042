// ShowObjects: the show's LightWave objects, written with LwoWriter and added as mesh
// resources ("Flags" 0x148: edges, buffers, shadow casting): a wooden crate (two surfaces,
// a UV map with seams), a concave star prism and a ball mapped spherically, with a lit
// material named after each of their surfaces.
#pragma once

#include "show/ShowWriter.h"

#include <cstdint>
#include <vector>

namespace Show {

std::vector<uint8_t> crateObject();
std::vector<uint8_t> starPrismObject();
std::vector<uint8_t> ballObject();
void addShowObjects(ShowWriter& writer); // "crate.lwo", "star.lwo", "ball.lwo"

} // namespace Show
