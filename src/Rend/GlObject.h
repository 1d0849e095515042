// GlObject: owning handles for OpenGL object names (textures, framebuffers, renderbuffers,
// ARB shader and program objects, display-list ranges). Movable, not copyable; each name is
// freed exactly once, with the context that made it current. Makes no GL state changes.
#pragma once

#include <cstdint>
#include <utility>

namespace Rend {

// Deleters live in GlObject.cpp so that this header stays free of GL headers.
struct GlTextureDeleter { void operator()(uint32_t name) const; };
struct GlFramebufferDeleter { void operator()(uint32_t name) const; };
struct GlRenderbufferDeleter { void operator()(uint32_t name) const; };
struct GlShaderObjectDeleter { void operator()(uint32_t handle) const; }; // glDeleteObjectARB

template <class Deleter>
class GlName {
public:
    GlName() = default;
    explicit GlName(uint32_t name) : name_(name) {}
    ~GlName() { reset(); }
    GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlName& operator=(GlName&& other) noexcept
    {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    uint32_t get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset()
    {
        if (name_)
            Deleter()(std::exchange(name_, 0));
    }

private:
    uint32_t name_ = 0;
};

using GlTexture = GlName<GlTextureDeleter>;
using GlFramebuffer = GlName<GlFramebufferDeleter>;
using GlRenderbuffer = GlName<GlRenderbufferDeleter>;
using GlShaderObject = GlName<GlShaderObjectDeleter>;

GlTexture makeGlTexture();           // glGenTextures
GlFramebuffer makeGlFramebuffer();   // glGenFramebuffersEXT
GlRenderbuffer makeGlRenderbuffer(); // glGenRenderbuffersEXT

// A block of consecutive display lists from glGenLists.
class GlDisplayLists {
public:
    GlDisplayLists() = default;
    explicit GlDisplayLists(int32_t count); // glGenLists; base 0 when GL refuses
    ~GlDisplayLists() { reset(); }
    GlDisplayLists(GlDisplayLists&& other) noexcept
        : base_(std::exchange(other.base_, 0)), count_(std::exchange(other.count_, 0)) {}
    GlDisplayLists& operator=(GlDisplayLists&& other) noexcept;
    GlDisplayLists(const GlDisplayLists&) = delete;
    GlDisplayLists& operator=(const GlDisplayLists&) = delete;

    uint32_t base() const { return base_; }
    int32_t count() const { return count_; }
    void reset();

private:
    uint32_t base_ = 0;
    int32_t count_ = 0;
};

} // namespace Rend
