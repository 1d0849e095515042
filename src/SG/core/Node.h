// SG::Node: the base of every object in a 3D scene. A named Core::Node with a transform
// (pivot, position, scale, rotation), the controllers that animate it, a local bounding
// sphere, the derived local and world matrices and world bounds, a sort depth and four
// flags. It draws nothing itself; drawing subclasses override draw.
//
// Passes: resolveTree once after loading, updateTree once a frame, drawTree (unused by
// the scene, which draws through its collector). Every child is expected to be an
// SG::Node: reading rejects any other kind, and the passes skip one added in code.
//
// Stream part: the Core::Node part (name, children), lit, casts shadows, pivot, position,
// scale, rotation, u32 controller count, the controllers as objects. Children therefore
// come before the node's own transform.
#pragma once

#include "Core/Node.h"
#include "Core/budget/FrameCost.h"
#include "Core/Ref.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Vis/BoundingSphere.h"

#include <string>
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

class Controller;
class TransformController;

class Node : public Core::Node {
public:
    using Controllers = std::vector<Core::Ref<Controller>>;

    Node();
    ~Node() override; // clears the owner of every controller it still holds

    void init() override {}
    void release() override {}

    // Per-node work, overridden by subclasses; the base does nothing.
    virtual void resolve(const Core::Ref<Core::Node>& root) {} // find nodes by name after loading
    virtual void update(float timeSec) {}                      // before the controllers
    virtual void postUpdate(float timeSec) {}                  // after the controllers
    virtual void draw(Rend::Renderer* renderer) {}
    // The most work this node alone (not its children) can ask of one frame, from what it
    // holds after resolve; drawing and updating nodes override it. Nothing for the base.
    virtual Core::FrameCost frameCost() const { return {}; }
    // What one more draw of this node in the same frame repeats (a clone's draw): by
    // default its whole frameCost but the bytes it holds; less where the update does work
    // once (a mesh rebuilt on the CPU) or the scene counts the node's draws itself.
    virtual Core::FrameCost repeatDrawCost() const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // resolve on this node and its controllers, then on every child, depth first.
    void resolveTree(const Core::Ref<Core::Node>& root);
    // update, the controllers in list order, postUpdate, transform, world bounds, then
    // each child's updateTree: a parent's world matrix is final before a child uses it.
    void updateTree(float timeSec);
    // frameCost of this node and its controllers, with one evaluation of their parameters,
    // and of every node below it.
    Core::FrameCost treeFrameCost() const;
    // draw on this node, then each child, depth first, without matrices.
    void drawTree(Rend::Renderer* renderer);

    // local = T(position) · T(pivot) · RY(rot.x) · RX(rot.y) · RZ(rot.z) · S(scale) · T(-pivot);
    // world = parent's world · local. The world rotation is the plain sum of the angles
    // along the parent chain and the world scale their product.
    void updateTransform();
    // Centre: world · local centre; radius: local radius × the largest world-scale
    // component, signed, the lower index on ties.
    void updateWorldBounds();

    // Attaching makes this node the controller's owner; an attached controller is not
    // added twice. The last transform controller attached drives get…At.
    void addController(const Core::Ref<Controller>& controller);
    void removeController(const Core::Ref<Controller>& controller); // clears its owner
    Core::Ref<Controller> findController(const std::string& name) const; // first of that name
    size_t getControllerCount() const { return controllers_.size(); }
    const Controllers& getControllers() const { return controllers_; }
    const Core::Ref<TransformController>& getTransformController() const { return transformController_; }

    void setPivotPoint(const Math::Vector3& pivot) { pivot_ = pivot; }
    Math::Vector3 getPivotPoint() const { return pivot_; }
    void setPosition(const Math::Vector3& position) { position_ = position; }
    Math::Vector3 getPosition() const { return position_; }
    void setScale(const Math::Vector3& scale) { scale_ = scale; }
    Math::Vector3 getScale() const { return scale_; }
    void setRotation(const Math::Vector3& rotation) { rotation_ = rotation; } // radians
    Math::Vector3 getRotation() const { return rotation_; }

    // The value at a time: the transform controller's when there is one, else the stored
    // one. The node is not changed.
    Math::Vector3 getPivotPointAt(float timeSec) const;
    Math::Vector3 getPositionAt(float timeSec) const;
    Math::Vector3 getScaleAt(float timeSec) const;
    Math::Vector3 getRotationAt(float timeSec) const;

    const Math::Matrix4& getLocalMatrix() const { return localMatrix_; }

    // World values, as of the node's last update.
    Math::Vector3 getWorldPosition() const { return worldPosition_; }
    Math::Vector3 getWorldScale() const { return worldScale_; }
    Math::Vector3 getWorldRotation() const { return worldRotation_; }
    const Math::Matrix4& getWorldMatrix() const { return worldMatrix_; }
    const Vis::BoundingSphere& getWorldBounds() const { return worldBounds_; }

    // Rows 0, 1 and 2 of the world (or local) matrix, first three elements each.
    Math::Vector3 getWorldAxisX() const { return rowOf(worldMatrix_, 0); }
    Math::Vector3 getWorldAxisY() const { return rowOf(worldMatrix_, 1); }
    Math::Vector3 getWorldAxisZ() const { return rowOf(worldMatrix_, 2); }
    Math::Vector3 getWorldDirection() const { return getWorldAxisZ(); } // a light's direction
    Math::Vector3 getLocalAxisX() const { return rowOf(localMatrix_, 0); }
    Math::Vector3 getLocalAxisY() const { return rowOf(localMatrix_, 1); }
    Math::Vector3 getLocalAxisZ() const { return rowOf(localMatrix_, 2); }

    void setBoundingSphere(const Vis::BoundingSphere& sphere) { bounds_ = sphere; }
    const Vis::BoundingSphere& getBoundingSphere() const { return bounds_; }

    void setDepth(float depth) { depth_ = depth; } // distance from the eye, for sorting
    float getDepth() const { return depth_; }

    void setLit(bool lit) { lit_ = lit; }
    bool isLit() const { return lit_; }
    void setDrawable(bool drawable) { drawable_ = drawable; }
    bool isDrawable() const { return drawable_; }
    void setTransparent() { transparent_ = true; }
    void setOpaque() { transparent_ = false; }
    bool isTransparent() const { return transparent_; }
    void setCastsShadows(bool casts) { castsShadows_ = casts; }
    bool castsShadows() const { return castsShadows_; }

    // The scene-node part of child i; null when that child is some other kind of node.
    Node* getSceneChild(size_t i) const;

private:
    static Math::Vector3 rowOf(const Math::Matrix4& m, int row)
    {
        return {m.get(row, 0), m.get(row, 1), m.get(row, 2)};
    }

    Controllers controllers_;
    Core::Ref<TransformController> transformController_;
    Math::Vector3 pivot_;
    Math::Vector3 position_;
    Math::Vector3 scale_{1, 1, 1};
    Math::Vector3 rotation_;
    Math::Matrix4 localMatrix_;
    Vis::BoundingSphere bounds_;
    Math::Vector3 worldPosition_;
    Math::Vector3 worldScale_{1, 1, 1};
    Math::Vector3 worldRotation_;
    Math::Matrix4 worldMatrix_;
    Vis::BoundingSphere worldBounds_;
    float depth_ = 1e8f;
    bool lit_ = true;
    bool drawable_ = false;
    bool transparent_ = false;
    bool castsShadows_ = false;
};

} // namespace SG
