// EffectCost: the one rule by which every 2D track effect tells what a frame of it costs
// (EFX::Node::frameCost), and the figures it is built from. Counts; draws nothing and
// needs no GL.
//
// The rule, per frame while the effect is active:
//   triangles  what is drawn, times the drawing mode's passes: a quad two triangles, a
//              polygon of n corners n - 2, each weighted kEffectTriangle; a line segment
//              kLineSegment;
//   draws      immediate-mode batches, draw calls and frame-buffer copies;
//   vertices   vertices sent from the CPU (immediate mode, or arrays rebuilt), times the
//              passes that send them;
//   updates    element work on the CPU: grid points moved, particles, shards, joint
//              updates, glyphs laid out;
//   bytes      memory the effect holds for its frames (grids, vertices, plans);
//   fill       views covered: a full-screen pass is 1, a draw covers at most the view, a
//              view drawn through a program counts the program's weight (what one of its
//              pixels costs in plain textured ones, timed at load), and a frame-buffer copy
//              counts the area it reads (a blur's passes count so).
// Sizes come from what init resolved; a parameter that an envelope or a function animates
// is counted at the largest magnitude it reaches while its node is active
// (Core::Variable::reach), and never past the bound its effect clamps it to.
#pragma once

#include "Core/budget/FrameCost.h"

#include <string_view>

namespace Rend {
class Program;
class Texture;
}

namespace EFX {

class Node;

class EffectCost {
public:
    // The 640 x 480 virtual screen the effects draw on: a view. Sizes in frame-buffer pixels
    // (internal textures) are measured against it too, the smallest window a show plays in.
    static constexpr double kViewPixels = 640.0 * 480.0;

    // The widest line the drivers draw: a wider glLineWidth is clamped to their range.
    static constexpr double kMaxLineWidth = 255;
    // The triangle budget is set by a scene's batched meshes. On the software rasteriser an
    // effect's triangle (textured, blended, tiled over the view) costs about twice one of
    // those, and a smooth line segment about sixteen (bench_frame_budget_effects), so they
    // count as that many.
    static constexpr double kEffectTriangle = 2;
    static constexpr double kLineSegment = 16;
    // 2 for a two-pass drawing mode, else 1.
    static int passes(int drawMode);
    // A line width as drawn: none for NaN or below 0, at most kMaxLineWidth.
    static double lineWidth(double width);
    // The passes of a loop doubling 1, 2, 4, ... up to the largest power of two not above
    // `radius` (at most 2^30): none below 1 or for NaN.
    static double doublings(double radius);
    // A count in [0, most]; NaN is `most`.
    static double count(double value, double most);

    // An area in virtual-screen pixels as views: at most 1 (a draw is clipped to the view);
    // NaN or infinite is a whole view, a negative area none.
    static double views(double pixels);
    // The frame-buffer area of an internal texture as views (see views); nothing for a
    // texture that is not an internal one or has no area.
    static double textureViews(const Rend::Texture* texture);

    // A parameter of the node as counted: its stored value when nothing animates it (no
    // envelope, no function); else the largest magnitude it reaches while the node is active
    // (see activeTimes), at most `bound`; `bound` too for a missing key or one of another
    // kind. Floats, integers and the components of vectors (the largest magnitude among them).
    static double reach(const Node& node, std::string_view key, double bound);
    // The same for a parameter the effect reads at the show times [fromSec, toSec] (for one
    // it reads at time 0, whatever the time, [0, 0]).
    static double reach(const Node& node, std::string_view key, double bound, float fromSec, float toSec);
    // The show times at which the node can run: its interval, or any time for a node that
    // is no child (a track's root runs whatever the time).
    static void activeTimes(const Node& node, float& from, float& to);

    // The memory part of a cost alone: what an effect that draws nothing (its texture is
    // missing) still holds from init.
    static Core::FrameCost heldOnly(const Core::FrameCost& cost)
    {
        Core::FrameCost held;
        held.bytes = cost.bytes;
        return held;
    }

    // `quads` immediate-mode quads in `batches` batches, covering `fillViews` together, all
    // drawn `passes` times.
    static Core::FrameCost quads(double quads, double batches, double fillViews, int passes);
    // One textured rectangle drawn `passes` times, covering `fillViews` each time.
    static Core::FrameCost rect(double fillViews, int passes);
    // The same through a GLSL program: its fill times the program's weight.
    static Core::FrameCost programRect(double fillViews, int passes, const Rend::Program& program);
    // `passes` feedback passes into an internal texture: each draws a rectangle of the
    // texture's size, its area counted `drawViews` times (the program's weight through a
    // program, the units' count for a multitexture average), and copies it back (its area once more).
    static Core::FrameCost feedback(double passes, const Rend::Texture* destination, double drawViews = 1);
};

} // namespace EFX
