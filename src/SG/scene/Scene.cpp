/*
 * Loads, saves, updates and renders a node tree with timed camera keys. An update picks the active
 * camera; a render then fills collected_, adds its lights, builds drawOrder_ from it and draws,
 * each step using what the previous one left. drawOrder_ holds raw pointers to nodes that
 * collected_ keeps referenced, so refilling one calls for rebuilding the other. Loading and adding
 * keys both sort keys_, which the camera search depends on.
 */
#include "SG/scene/Scene.h"

#include "Core/budget/FrameBudget.h"
#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "SG/camera/Camera.h"
#include "SG/core/Node.h"
#include "SG/particles/ParticleSceneCost.h"
#include "SG/scene/DrawOrder.h"
#include "SG/scene/RenderFunctors.h"

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace SG {

namespace {

constexpr size_t kMinKeyBytes = 5; // an empty name's NUL and the f32 time

} // namespace

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::read(std::istream& in)
{
    name_ = Core::readString(in);
    root_ = Core::readObject<Node>(in);
    root_->resolveTree(Core::Ref<Core::Node>(root_.get()));

    keys_.clear();
    activeCamera_.reset();
    const uint32_t count = Core::readU32(in);
    // Comes before reserve, which would otherwise allocate for whatever count the stream gave.
    Core::checkCount(in, count, kMinKeyBytes, "scene \"" + name_ + "\" camera keys");
    keys_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CameraKey key;
        key.cameraName = Core::readString(in);
        key.time = Core::readFloat(in);
        key.camera = Core::refCast<Node>(root_->findNode(key.cameraName));
        keys_.push_back(std::move(key));
    }
    // A stream's fail state stays set, so one test after the loop covers every key.
    if (in.fail())
        throw std::runtime_error("scene \"" + name_ + "\": stream ends inside its camera keys");
    // Keys of equal time keep their stream order, and getCameraAt picks the last of them.
    std::stable_sort(keys_.begin(), keys_.end(), CameraKey::lessByTime);
    // Resolved, the tree knows what one frame of it can cost: a scene over the frame
    // budget does not load.
    Core::FrameBudget::check(frameCost(), "scene \"" + name_ + "\"");
}

Core::FrameCost Scene::frameCost() const
{
    if (!root_)
        return {};
    return root_->treeFrameCost() + ParticleSceneCost(*root_).frameCost(1);
}

void Scene::write(std::ostream& out)
{
    Core::writeString(out, name_);
    if (root_)
        Core::writeObject(out, root_);
    else
        Core::writeString(out, std::string()); // a null object: reading it back is the registry's error
    Core::writeU32(out, static_cast<uint32_t>(keys_.size()));
    for (const CameraKey& key : keys_) {
        // A resolved camera's current name wins over the name read, so a node renamed since
        // loading is still found on the next read.
        Core::writeString(out, key.camera ? key.camera->getName() : key.cameraName);
        Core::writeFloat(out, key.time);
    }
}

void Scene::update(float t)
{
    if (!root_)
        return;
    root_->updateTree(t);
    activeCamera_ = getCameraAt(t);
}

void Scene::render(Collector* collector, Rend::Renderer* renderer, bool keepCamera)
{
    if (!root_)
        return;
    collector->setRoot(root_);
    if (!keepCamera) {
        // Covers times before the first key: with keys at 2 and 5, an update to 1 leaves no active
        // camera, and the one keyed at 2 is used.
        if (!activeCamera_ && !keys_.empty())
            activeCamera_ = keys_.front().camera;
        // A key read from a stream can name a node that is not a Camera; the cast then yields
        // null.
        if (activeCamera_)
            renderer->setCamera(dynamic_cast<Camera*>(activeCamera_.get()));
    }
    // Follows setCamera because a CameraCollector culls against the frustum the renderer holds at
    // that moment.
    collect(*collector);
    addCollectedLights(renderer);
    sortCollected();
    drawSorted(renderer);
    if (!keepCamera && activeCamera_)
        renderer->setCamera(nullptr);
    renderer->removeAllLights();
}

void Scene::addCameraKey(float time, const Core::Ref<Node>& camera)
{
    // A null reference fails this cast too, so camera can be dereferenced below.
    if (!dynamic_cast<Camera*>(camera.get()))
        return;
    for (CameraKey& key : keys_) {
        // Exact comparison: a NaN time matches no key and so adds a new one each time.
        if (key.time == time) {
            key.camera = camera;
            key.cameraName = camera->getName();
            return;
        }
    }
    keys_.push_back(CameraKey{camera, time, camera->getName()});
    std::stable_sort(keys_.begin(), keys_.end(), CameraKey::lessByTime);
}

void Scene::removeCameraKey(float time)
{
    const auto it =
        std::find_if(keys_.begin(), keys_.end(), [time](const CameraKey& key) { return key.time == time; });
    if (it != keys_.end())
        keys_.erase(it);
}

Core::Ref<Node> Scene::getCameraAt(float t) const
{
    if (!root_ || keys_.empty())
        return nullptr;
    if (keys_.size() == 1)
        return keys_.front().camera;
    // Keys at or before t form a prefix of the sorted list (NaN times sort last and never
    // qualify; neither does any key for a NaN t).
    const auto after =
        std::partition_point(keys_.begin(), keys_.end(), [t](const CameraKey& key) { return key.time <= t; });
    // With keys at 0, 4 and 9, t = 6 stops at 9 and the key before it, 4, supplies the camera; t =
    // -1 stops at the first key and gives null.
    if (after == keys_.begin())
        return nullptr;
    return std::prev(after)->camera;
}

void Scene::collect(Collector& collector)
{
    collected_.clear();
    collector.collect(collected_);
}

void Scene::addCollectedLights(Rend::Renderer* renderer)
{
    const LightFunctor light{renderer};
    for (const Core::Ref<Node>& node : collected_)
        light(*node);
}

void Scene::sortCollected()
{
    // std::sort with the collection index as the last key orders exactly as a stable sort
    // would, without the buffer std::stable_sort allocates on every call.
    drawOrder_.clear();
    for (size_t i = 0; i < collected_.size(); ++i) {
        Node* node = collected_[i].get();
        // Depth and category are copied once per node, so the sort's comparisons read only the
        // entries.
        drawOrder_.push_back(DrawEntry{node, node->getDepth(), DrawOrder::category(*node), static_cast<uint32_t>(i)});
    }
    // Two entries of one category, both at depth 7, are before each other in neither direction, so
    // index 2 precedes index 5.
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (DrawOrder::before(a.category, a.depth, b.category, b.depth))
            return true;
        if (DrawOrder::before(b.category, b.depth, a.category, a.depth))
            return false;
        return a.index < b.index;
    });
}

void Scene::drawSorted(Rend::Renderer* renderer)
{
    const DrawFunctor draw{renderer};
    for (const DrawEntry& entry : drawOrder_)
        draw(*entry.node);
}

} // namespace SG
