/*
 * Counts down and stops at the first request accepted, so the highest count that works wins and
 * later ones go untried.
 */
#include "Rend/platform/MultisampleSearch.h"

namespace Rend {

int findMultisampleFormat(const std::function<bool(int samples, int sampleBuffers)>& probe)
{
    int sampleBuffers = 1;
    for (int samples = 16; samples >= 0; --samples) {
        if (samples <= 1)
            sampleBuffers = 0;
        if (probe(samples, sampleBuffers))
            return samples;
    }
    return -1;
}

} // namespace Rend
