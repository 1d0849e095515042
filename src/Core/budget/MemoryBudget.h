// Core::MemoryBudget: the one account of the memory a show holds, counted before the
// memory is taken: the container's entries' bytes, decoded images, textures with all their
// levels, render targets, meshes and the copies scene nodes and deformers make of them,
// the decoded music, spectrum histories, effect plans. An object that sizes a buffer from what a file says
// reserves it here first, so a hostile file is refused at the budget instead of after it
// has taken gigabytes. Reading a container starts the account afresh. Load-time only: not
// thread-safe, and never touched by a frame.
#pragma once

#include <cstdint>
#include <string>

namespace Core {

class MemoryBudget {
public:
    // Bytes one object holds on the account, given back when it is released or destroyed.
    // A reservation made before the last reset gives back nothing: the account it was on
    // is gone. Movable, not copyable.
    class Reservation {
    public:
        Reservation() = default;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation() { release(); }

        // Gives back what is held, then holds `bytes`. Throws std::runtime_error when the
        // account would pass the budget, holding nothing then:
        // "<what>: 262144 bytes more would make the show hold 1073742080 bytes, over the budget of 1073741824".
        void reserve(double bytes, const std::string& what);
        void release();
        double bytes() const { return bytes_; }

    private:
        double bytes_ = 0;
        uint64_t generation_ = 0;
    };

    // What a show may hold at once: a show uses a few tens of MB (a 1024 x 768 render
    // target holds 6 MB, a 1024 x 1024 texture with its levels 5.3 MB); with what the
    // process holds besides, a show at the budget stays under 1.5 GB resident.
    static constexpr double kBytes = 1024.0 * 1024 * 1024;
    static double bytes(); // kBytes times the frame budget's scale (Core::FrameBudget)

    static double held();  // bytes on the account now
    static void reset();   // a show is read afresh: the account holds nothing
};

} // namespace Core
