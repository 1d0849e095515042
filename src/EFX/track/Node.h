// EFX::Node: a node of the effects track: a named tree node with animatable parameters,
// a time interval in show seconds and a drawing-mode index. Walks the tree each frame
// (only children whose interval holds the time take part) and applies the drawing modes'
// blend set-ups. What a node draws is its subclass's job; init and release stay abstract.
//
// Stream form: the tree part (name, children), the parameters, then start and end; a
// stream that ends inside the interval throws std::runtime_error, and so does writing a
// tree nested deeper than the object stream lets a reader take back.
#pragma once

#include "Core/Node.h"
#include "Core/budget/FrameCost.h"
#include "Core/variables/VariableMap.h"
#include "EFX/track/TimeInterval.h"
#include "Math/Vector4.h"

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Rend {
class Renderer;
}

namespace EFX {

class Node : public virtual Core::Node, public virtual Core::VariableMap {
public:
    Node();
    ~Node() override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    TimeInterval& getTimeInterval() { return interval_; }
    const TimeInterval& getTimeInterval() const { return interval_; }
    void setTimeInterval(const TimeInterval& interval) { interval_ = interval; }
    bool isActive(float timeSec) const { return interval_.contains(timeSec); }

    void setDrawMode(int32_t mode) { drawMode_ = mode; }
    int32_t getDrawMode() const { return drawMode_; }

    // Per-node work of one frame; the base does nothing.
    virtual void update(float timeSec) {}
    virtual void render(Rend::Renderer* renderer, float timeSec) {}
    // What an error calls this node ("effect", "node").
    virtual const char* kindName() const { return "node"; }
    // True for a node that draws something itself (an effect; a track or a group does not):
    // the frame lists such nodes among what the GPU drew (Core::FrameActivity).
    virtual bool draws() const { return false; }

    // What a resource that several nodes draw (a scene) costs, by the resource's address:
    // counted once while a track is tallied, however many nodes draw it.
    using SharedCosts = std::unordered_map<const void*, Core::FrameCost>;
    // The most work this node alone (not its children) asks of one frame while it is
    // active, from what init resolved; nothing for the base. See EFX/track/TrackBudget.h.
    virtual Core::FrameCost frameCost(SharedCosts& shared) const { return {}; }
    // The resource of `shared` whose memory (the bytes of its entry) this node shows, or
    // null: the track counts that memory once while any node showing it is active, and
    // frameCost leaves it out.
    virtual const void* heldResource() const { return nullptr; }

    // This node's own update (whatever its interval: that is the caller's decision), then,
    // in list order, the walk of each child whose interval holds the time; an inactive
    // child is skipped with its whole subtree. Children that are not track nodes are
    // skipped. Iterative: the depth of the tree does not touch the call stack, and after
    // the first frames the walk allocates nothing.
    void updateTree(float timeSec);
    void renderTree(Rend::Renderer* renderer, float timeSec); // the same walk with render

    // Editing operations (the player never calls them).
    void shiftTime(float dt);     // the whole subtree and its parameters' keys move by dt
    void scaleTime(float factor); // the subtree stretches about this node's start
    void updateChildOrder(const Core::Ref<Core::Node>& child); // re-sorts when it is a child
    void sortChildren(); // stable, by start time; a NaN start sorts last

    // Drawing-mode blend set-up (see EFX/track/DrawModes.h). They need the blend extensions
    // GL_EXT_blend_minmax and GL_EXT_blend_subtract; without them they change nothing.
    static void beginBlend(int mode); // nothing for a mode outside 0..26
    static void endBlend(int mode);   // equation add, blending off, factors (one, zero)
    static bool isTwoPassMode(int mode);
    static void beginFirstPass(int mode) {}
    static void beginSecondPass(int mode);
    // Whether drawing fragments of `color` times a texture (values in 0..1) in the mode leaves
    // every pixel as it was, so that the draw may be left out: the colour's alpha is zero (its
    // whole colour, for a mode that blends by more than the fragment's alpha), the mode keeps
    // the destination under such a fragment, and nothing in the GL state adds to the fragment
    // (a program, fog, a secondary colour, a logic operation) or writes the stencil buffer.
    static bool drawsNothing(int mode, const Math::Vector4& color);

private:
    friend class WalkScope;

    // The track-node part of child i, or null when the child is not a track node. Cached
    // per slot and checked against the slot's object and dynamic type, so a frame's walk
    // needs no dynamic_cast and stays right when the child list is edited.
    Node* trackChild(size_t i);

    struct ChildSlot {
        Core::Node* base = nullptr;
        const std::type_info* type = nullptr;
        Node* node = nullptr;
    };

    TimeInterval interval_;
    int32_t drawMode_ = 0;
    std::vector<ChildSlot> childSlots_;
};

} // namespace EFX
