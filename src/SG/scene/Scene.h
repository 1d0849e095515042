// Scene: one named 3D scene of the scene library: a node tree and its timed camera
// switches. Each frame the scene is updated at a time (the tree, then the camera of that
// time) and rendered: camera set, visible nodes collected, lights switched on, nodes drawn
// in draw order inside their world matrices, camera and lights reset.
//
// Stream form: name, the root node object, u32 key count, then per key the camera's node
// name and its f32 time. Reading resolves the tree once; keys are kept sorted by time
// (stable; NaN times last), then refuses a scene whose frame would pass the frame budget
// (Core::FrameBudget, std::runtime_error naming the scene and the count). A scene made in
// code without a root writes an empty class name in its place, which no reader accepts.
//
// Rendering keeps its collection list and sort scratch between frames, so after the first
// frames it allocates nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "SG/core/Node.h"
#include "Core/stream/Streamable.h"
#include "SG/scene/CameraKey.h"
#include "SG/scene/Collector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

class Scene : public virtual Core::Streamable {
public:
    Scene();
    ~Scene() override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // The tree at time t, then the active camera := getCameraAt(t). Nothing without a root.
    virtual void update(float t);
    // Draws the tree through the collector. Unless keepCamera, sets the active camera (the
    // first key's when none is active) and sets the null camera afterwards. Lights take the
    // renderer's light slots in collection order and are all removed at the end.
    virtual void render(Collector* collector, Rend::Renderer* renderer, bool keepCamera);

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setRoot(const Core::Ref<Node>& root) { root_ = root; }
    const Core::Ref<Node>& getRoot() const { return root_; }
    const Core::Ref<Node>& getActiveCamera() const { return activeCamera_; }

    // Only cameras are keyed; a key at exactly this time gets the new camera instead.
    void addCameraKey(float time, const Core::Ref<Node>& camera);
    void removeCameraKey(float time); // the first key of exactly this time
    const std::vector<CameraKey>& getCameraKeys() const { return keys_; }

    // The most work one update and render of this scene can ask for: its tree's cost and
    // its particle systems' (ParticleSceneCost), counted together as they share their budget.
    virtual Core::FrameCost frameCost() const;

    // Null without a root or keys; the only key's camera whatever t is; else the camera of
    // the last key at or before t (null before the first).
    Core::Ref<Node> getCameraAt(float t) const;

protected:
    // The steps of a render, for scenes that draw in their own way: collect the visible
    // nodes, switch the collected lights on, sort into draw order, draw.
    void collect(Collector& collector);
    void addCollectedLights(Rend::Renderer* renderer);
    void sortCollected();
    void drawSorted(Rend::Renderer* renderer);

    const Collector::NodeList& getCollected() const { return collected_; }
    // The nodes of the last sort, in draw order.
    size_t getSortedCount() const { return drawOrder_.size(); }
    Node& getSortedAt(size_t i) const { return *drawOrder_[i].node; }

private:
    struct DrawEntry {
        Node* node;
        float depth;
        int category;
        uint32_t index; // in collection order, so the sort keeps it among equals
    };

    std::string name_;
    Core::Ref<Node> root_;
    Core::Ref<Node> activeCamera_;
    std::vector<CameraKey> keys_;

    Collector::NodeList collected_;  // this frame's nodes, in collection order
    std::vector<DrawEntry> drawOrder_; // the same nodes in draw order
};

using SceneCreator = Core::CreatorOf<Scene>;

} // namespace SG
