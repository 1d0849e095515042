// findMultisampleFormat: the order in which pixel formats are asked for when the window
// settings want multisampling. Pure logic: the caller's probe makes the actual attempt.
#pragma once

#include <functional>

namespace Rend {

// Asks the probe for 16, 15, ..., 2 samples with a sample buffer, then 1 and 0 samples
// without one, and returns the sample count of the first request it accepts; -1 when it
// accepts none.
int findMultisampleFormat(const std::function<bool(int samples, int sampleBuffers)>& probe);

} // namespace Rend
