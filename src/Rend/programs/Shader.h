// Shader: a named list of render states that together set OpenGL up for one kind of
// surface. begin applies the states through the renderer; end puts every kind it touched
// back to the renderer's default and unbinds its textures and programs. Program states
// always stand first, so that texture states find their units in the bound program.
// Stream form: name, u32 count, then the states as framed objects.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/stream/Streamable.h"
#include "Rend/states/State.h"

#include <string>
#include <vector>

namespace Rend {

class Renderer;

class Shader : public Core::Streamable {
public:
    static constexpr int kMaxProgramStates = 3; // end unbinds no more than these
    // Every draw with the shader applies and resets all its states, so a stream may list no
    // more than this many. One state of each kind, a texture state per unit and the programs
    // make about 20.
    static constexpr uint32_t kMaxStates = 64;

    Shader() = default;
    explicit Shader(const std::string& shaderName) : name(shaderName) {}

    // Throws std::runtime_error for a truncated stream, a count over kMaxStates or more than
    // the stream can hold, and an object that is not a state; the states read before stay.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setName(const std::string& newName) { name = newName; }
    const std::string& getName() const { return name; }

    void addState(const Core::Ref<State>& state); // program states to the front, others to the back
    void removeState(const Core::Ref<State>& state);
    bool containsState(const Core::Ref<State>& state) const;
    const std::vector<Core::Ref<State>>& getStates() const { return states; }
    bool isStateEnabled(int32_t type) const; // of the first state of that kind; false if none

    void begin(Renderer& renderer) const;
    void end(Renderer& renderer) const;

private:
    std::string name;
    std::vector<Core::Ref<State>> states;
};

using ShaderCreator = Core::CreatorOf<Shader>;

} // namespace Rend
