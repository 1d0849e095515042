/*
 * Keeps the process-wide list of scenes and moves it to and from a stream. read() fills the list
 * through add(), so null and repeated scenes are dropped on loading just as on direct adding. That
 * keeps every entry non-null, which find() relies on when it asks each scene for its name.
 */
#include "SG/scene/SceneLibrary.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

std::unique_ptr<SceneLibrary>& slot()
{
    static std::unique_ptr<SceneLibrary> library;
    return library;
}

// The shortest scene object: the class name "Scene", an empty name, a root object (a
// class name of at least one letter) and a key count.
constexpr size_t kMinSceneBytes = 6 + 1 + 2 + 4;

} // namespace

SceneLibrary& SceneLibrary::instance()
{
    // Made again on the first call after destroyInstance(), so a reference kept across that call
    // dangles.
    if (!slot())
        slot().reset(new SceneLibrary);
    return *slot();
}

void SceneLibrary::destroyInstance()
{
    slot().reset();
}

void SceneLibrary::read(std::istream& in)
{
    // The old scenes go first, so a read that throws leaves just the scenes added before the
    // failure.
    scenes_.clear();
    const uint32_t count = Core::readU32(in);
    if (in.fail())
        throw std::runtime_error("scene library: stream ends before the scene count");
    // At 13 bytes or more a scene, 130 remaining bytes cannot hold 11.
    Core::checkCount(in, count, kMinSceneBytes, "scene library scenes");
    for (uint32_t i = 0; i < count; ++i)
        add(Core::readObject<Scene>(in));
}

void SceneLibrary::write(std::ostream& out)
{
    Core::writeU32(out, static_cast<uint32_t>(scenes_.size()));
    for (const Core::Ref<Scene>& scene : scenes_)
        Core::writeObject(out, scene);
}

void SceneLibrary::add(const Core::Ref<Scene>& scene)
{
    if (scene && std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end())
        scenes_.push_back(scene);
}

void SceneLibrary::remove(const Core::Ref<Scene>& scene)
{
    const auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    if (it != scenes_.end())
        scenes_.erase(it);
}

Core::Ref<Scene> SceneLibrary::find(const std::string& name) const
{
    for (const Core::Ref<Scene>& scene : scenes_)
        if (scene->getName() == name)
            return scene;
    return nullptr;
}

} // namespace SG
