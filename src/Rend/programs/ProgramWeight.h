// ProgramWeight: what a pixel drawn through a linked GLSL program costs, as a multiple of a
// plain textured pixel. Both are drawn as full-target quads into a small off-screen target
// and timed (best of a few runs); the program's samplers read a small texture and its
// uniforms keep their defaults. A program too heavy to time on the whole target is timed on
// fewer pixels, so the measurement of even a hostile program stays short. Leaves the GL state
// as it found it. Needs the GL context current.
#pragma once

#include <cstdint>
#include <functional>

namespace Rend {

class ProgramWeight {
public:
    // Where nothing can be timed (no program, no frame-buffer objects): a program pass costs
    // up to three fixed-function ones on ordinary content.
    static constexpr double kUnmeasured = 3;
    // The largest weight: a full view through such a program counts far past the fill budget,
    // so the measurement stops as soon as a few pixels show a program is that heavy.
    static constexpr double kMaxWeight = 65536;

    // In [1, kMaxWeight]; kUnmeasured when it cannot be timed. The program's samplers are on
    // units 0 to samplerCount - 1.
    static double measure(uint32_t programHandle, int samplerCount);

    // For tests: sees each timed run (of the program or of the plain draw, over `pixels`
    // pixels, in `seconds`) and returns the seconds to count in its place, so that a test can
    // make a run look slow. Empty (the default), the runs count as timed.
    using RunTiming = std::function<double(bool program, double pixels, double seconds)>;
    static void setRunTiming(RunTiming timing);
};

} // namespace Rend
