// Core::MemoryBudget: the account of the memory a show's objects set aside while it is
// read, counted before the memory is taken. An object that sizes a large buffer from what
// a file says (a spectrum function's history) reserves it here first, so a hostile file
// is refused at the budget instead of after it has taken gigabytes. The budget is the
// frame budget's bytes (FrameBudget::bytes(), scaled). Reading a container starts the
// account afresh. Load-time only: not thread-safe, and never touched by a frame.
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
        // "<what>: 262144 bytes more would make the show hold 536870976 bytes, over the budget of 536870912".
        void reserve(double bytes, const std::string& what);
        void release();
        double bytes() const { return bytes_; }

    private:
        double bytes_ = 0;
        uint64_t generation_ = 0;
    };

    static double held();  // bytes on the account now
    static void reset();   // a show is read afresh: the account holds nothing
};

} // namespace Core
