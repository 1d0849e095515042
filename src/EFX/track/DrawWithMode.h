// drawWithMode: the drawing sequence of every effect that blends with a drawing mode: the
// mode's blend set-up, the geometry once under each pass's set-up (twice for a two-pass
// mode), then blending reset. The geometry is the caller's.
#pragma once

#include "EFX/track/Node.h"

namespace EFX {

template <class Draw>
void drawWithMode(int mode, Draw&& draw)
{
    Node::beginBlend(mode);
    if (Node::isTwoPassMode(mode)) {
        Node::beginFirstPass(mode);
        draw();
        Node::beginSecondPass(mode);
    }
    draw();
    Node::endBlend(mode);
}

// The same with the geometry drawn once in every mode: a two-pass mode draws with its
// first pass's blending only.
template <class Draw>
void drawOnceWithMode(int mode, Draw&& draw)
{
    Node::beginBlend(mode);
    Node::beginFirstPass(mode);
    draw();
    Node::endBlend(mode);
}

} // namespace EFX
