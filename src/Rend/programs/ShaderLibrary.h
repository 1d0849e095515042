// ShaderLibrary: the process-wide list of shaders in the order added, found by name. Filled
// from the renderer resource (and by the mesh readers); stream form: u32 count, then each
// shader as a framed object. Touches no GL state.
#pragma once

#include "Core/Ref.h"
#include "Rend/programs/Shader.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace Rend {

class ShaderLibrary {
public:
    static ShaderLibrary& instance(); // created on first call
    static void destroyInstance();    // a later instance() makes a new, empty library
    void init() {}                    // nothing to do; kept for the application's start-up order

    // Replaces the whole content. Throws std::runtime_error for a count the stream cannot
    // hold, a truncated stream and an object that is not a shader; what was read before stays.
    void read(std::istream& in);
    void write(std::ostream& out) const;

    void addShader(const Core::Ref<Shader>& shader); // no duplicate test; null is ignored
    void removeShader(const Core::Ref<Shader>& shader);
    bool containsShader(const Core::Ref<Shader>& shader) const;
    Core::Ref<Shader> findShader(const std::string& name) const; // first of that name; null if none

    const std::vector<Core::Ref<Shader>>& getShaders() const { return shaders; }

private:
    ShaderLibrary() = default;
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    std::vector<Core::Ref<Shader>> shaders;
};

} // namespace Rend
