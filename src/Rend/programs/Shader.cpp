/*
 * Loads, saves and edits a shader's list of states and runs it against the renderer. Loading goes
 * through addState, which keeps programs ahead of the rest, so begin can walk the list front to
 * back and apply the programs first. end walks it again but resets the programs last. Null states
 * are dropped on entry, so the other methods dereference entries without a test.
 */
#include "Rend/programs/Shader.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"

#include <algorithm>
#include <istream>
#include <array>
#include <stdexcept>
#include <string>

namespace Rend {

namespace {

// The smallest framed state: a one-letter class name, its terminator and the enabled byte.
constexpr size_t kMinStateBytes = 3;

} // namespace

void Shader::read(std::istream& in)
{
    states.clear();
    name = Core::readString(in);
    const uint32_t count = Core::readU32(in);
    if (!in)
        throw std::runtime_error("shader: stream ends before the state count");
    // At 3 bytes a state, a count of 40 needs at least 120 bytes; this is settled before the loop
    // reads the first object.
    Core::checkCount(in, count, kMinStateBytes, "shader states");
    // Within the limit, addState's insertion of program states at the front stays cheap.
    if (count > kMaxStates)
        throw std::runtime_error("shader \"" + name + "\": " + std::to_string(count) + " states, over the limit of " +
                                 std::to_string(kMaxStates));
    for (uint32_t i = 0; i < count; ++i) {
        addState(Core::readObject<State>(in));
        if (!in)
            throw std::runtime_error("shader \"" + name + "\": stream ends inside state " + std::to_string(i));
    }
}

void Shader::write(std::ostream& out)
{
    Core::writeString(out, name);
    Core::writeU32(out, static_cast<uint32_t>(states.size()));
    for (const Core::Ref<State>& state : states)
        Core::writeObject(out, state);
}

void Shader::addState(const Core::Ref<State>& state)
{
    if (!state)
        return;
    // Program A added before program B ends up behind it: B, A. Each front insertion shifts the
    // whole list, so 64 programs from a stream cost 0 + 1 + ... + 63 = 2016 moves.
    if (state->getType() == State::Program)
        states.insert(states.begin(), state);
    else
        states.push_back(state);
}

void Shader::removeState(const Core::Ref<State>& state)
{
    // Takes out one occurrence at most; a state added twice stays in the list once.
    const auto it = std::find(states.begin(), states.end(), state);
    if (it != states.end())
        states.erase(it);
}

bool Shader::containsState(const Core::Ref<State>& state) const
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool Shader::isStateEnabled(int32_t type) const
{
    for (const Core::Ref<State>& state : states) {
        if (state->getType() == type)
            return state->isEnabled();
    }
    return false;
}

void Shader::begin(Renderer& renderer) const
{
    for (const Core::Ref<State>& state : states)
        renderer.beginState(*state);
}

void Shader::end(Renderer& renderer) const
{
    // Programs go last, so the texture states still find their samplers' units.
    std::array<const State*, kMaxProgramStates> programs{};
    size_t programCount = 0;
    // One pass resets the other states at once and holds back plain pointers to the programs,
    // which the list keeps alive meanwhile.
    for (const Core::Ref<State>& state : states) {
        if (state->getType() != State::Program)
            renderer.endState(*state);
        else if (programCount < programs.size())
            programs[programCount++] = state.get();
    }
    for (size_t i = 0; i < programCount; ++i)
        renderer.endState(*programs[i]);
}

} // namespace Rend
