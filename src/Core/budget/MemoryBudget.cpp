/*
 * Keeps one running total of the bytes reserved and refuses a reservation that would pass the
 * scaled limit. Each reservation remembers its amount and the generation it was made in, and gives
 * the amount back on release only if no reset has come between.
 */
#include "Core/budget/MemoryBudget.h"

#include "Core/budget/FrameBudget.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace Core {

namespace {

double gHeld = 0;
uint64_t gGeneration = 1; // a default reservation's 0 never matches

} // namespace

double MemoryBudget::bytes()
{
    return kBytes * FrameBudget::scale();
}

double MemoryBudget::held()
{
    return gHeld;
}

void MemoryBudget::reset()
{
    gHeld = 0;
    // Makes older reservations stale: 100 bytes reserved before the reset and released after it
    // leave the total at 0, not -100.
    ++gGeneration;
}

// The source is left with 0 bytes and generation 0, so the amount is given back once.
MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : bytes_(std::exchange(other.bytes_, 0)), generation_(std::exchange(other.generation_, 0))
{
}

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept
{
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, 0);
        generation_ = std::exchange(other.generation_, 0);
    }
    return *this;
}

void MemoryBudget::Reservation::reserve(double bytes, const std::string& what)
{
    // The old amount goes first, so resizing from 60 to 80 counts 80, not 140. If the new amount
    // is refused, the reservation is left empty.
    release();
    const double total = gHeld + bytes;
    // Written so that a NaN total is refused; nothing has been added yet when this throws.
    if (!(total <= MemoryBudget::bytes())) {
        char figures[160];
        std::snprintf(figures, sizeof figures, "%.0f bytes more would make the show hold %.0f bytes, over the budget of %.0f",
                      bytes, total, MemoryBudget::bytes());
        throw std::runtime_error(what + ": " + figures);
    }
    gHeld = total;
    bytes_ = bytes;
    generation_ = gGeneration;
}

void MemoryBudget::Reservation::release()
{
    if (generation_ == gGeneration)
        gHeld -= bytes_;
    // Clearing both makes a second release harmless.
    bytes_ = 0;
    generation_ = 0;
}

} // namespace Core
