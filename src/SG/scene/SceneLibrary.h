// SceneLibrary: the process's scenes, in the order added; the scene effects find theirs
// by name. A singleton created on first use and destroyed at shut-down. Stream form (the
// body of "scenes.sg"): u32 scene count, then each scene as an object.
#pragma once

#include "Core/Ref.h"
#include "SG/scene/Scene.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace SG {

class SceneLibrary {
public:
    static SceneLibrary& instance();
    static void destroyInstance(); // releases the scenes

    void init() {}

    // Replaces the whole list with the scenes of the stream; throws std::runtime_error when
    // a scene cannot be read or the count cannot fit in what is left.
    void read(std::istream& in);
    void write(std::ostream& out);

    void add(const Core::Ref<Scene>& scene);    // unless the same scene is already listed
    void remove(const Core::Ref<Scene>& scene);
    Core::Ref<Scene> find(const std::string& name) const; // the first of that name; null if none

    const std::vector<Core::Ref<Scene>>& getScenes() const { return scenes_; }

private:
    SceneLibrary() = default;

    std::vector<Core::Ref<Scene>> scenes_;
};

} // namespace SG
