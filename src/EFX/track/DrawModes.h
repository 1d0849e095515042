// DrawModes: the 27 drawing modes of the effects track as plain data: the blend factors
// and equation of each, whether it draws in two passes, and the blend set-up of the
// second pass. No GL calls here (EFX::Node's blend operations apply the rows).
// Content stores a mode as its index into this table, so the order is part of the format.
#pragma once

#include <GL/glew.h>

namespace EFX {

struct BlendSetup {
    GLenum sourceFactor = GL_ONE;
    GLenum destinationFactor = GL_ZERO;
    GLenum equation = GL_FUNC_ADD;
};

struct DrawMode {
    enum class Extension { None, BlendSubtract, BlendMinMax };

    const char* name;     // the entry of the "DrawMode" enumeration
    BlendSetup blend;     // the only pass, or the first of two
    bool twoPass;
    Extension secondPassNeeds; // the extension that must be present for the second-pass set-up
    bool changesSecondPass;    // false: the second pass blends as the first
    BlendSetup secondPass;
};

constexpr int kDrawModeCount = 27;
extern const DrawMode kDrawModes[kDrawModeCount];

// Whether every pass of the mode leaves a pixel as it was under a fragment that is zero in
// every channel or, where `alphaOnly`, zero in alpha only: the fragment's blended term is then
// zero and the destination's factor one (or the equation is max, for an all-zero fragment).
bool keepsDestination(const DrawMode& mode, bool alphaOnly);

// The row of a mode; null outside 0..26.
inline const DrawMode* findDrawMode(int mode)
{
    return mode >= 0 && mode < kDrawModeCount ? &kDrawModes[mode] : nullptr;
}

} // namespace EFX
