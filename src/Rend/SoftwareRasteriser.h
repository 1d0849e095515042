// Whether the current GL context draws on the CPU: one of Mesa's software rasterisers
// (llvmpipe, softpipe), which draw on this process's threads and pay for every texel fetched.
#pragma once

namespace Rend {

bool drawsInSoftware(); // needs a current context

} // namespace Rend
