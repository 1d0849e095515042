// Range: a closed interval [lo, hi] of doubles that holds every value something can take,
// for bounding animated parameters at load. Unbounded is (-infinity, +infinity); a NaN end
// counts as unbounded. The operations give intervals that hold every result of the
// operation on members of their operands (interval arithmetic); they never narrow.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

struct Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    static Range unbounded() { return {}; }
    static Range of(double v) { return {v, v}; }
    static Range between(double a, double b) // either order; a NaN end: unbounded
    {
        if (std::isnan(a) || std::isnan(b))
            return unbounded();
        return {std::min(a, b), std::max(a, b)};
    }

    bool bounded() const { return std::isfinite(lo) && std::isfinite(hi); }
    // The largest magnitude in the range; +infinity when unbounded.
    double magnitude() const
    {
        return bounded() ? std::max(std::fabs(lo), std::fabs(hi)) : std::numeric_limits<double>::infinity();
    }
    // The smallest range holding both.
    Range hull(const Range& o) const
    {
        if (!bounded() || !o.bounded())
            return unbounded();
        return {std::min(lo, o.lo), std::max(hi, o.hi)};
    }
    // Pushed out by a relative share of the larger end's magnitude, so that values computed
    // in float (which round where these doubles do not) stay inside.
    Range widened(double share = 0x1p-20) const
    {
        const double pad = magnitude() * share;
        return {lo - pad, hi + pad};
    }

    Range operator+(const Range& o) const { return checked({lo + o.lo, hi + o.hi}); }
    Range operator-(const Range& o) const { return checked({lo - o.hi, hi - o.lo}); }
    Range operator*(const Range& o) const
    {
        if (!bounded() || !o.bounded())
            return unbounded();
        const double a = lo * o.lo, b = lo * o.hi, c = hi * o.lo, d = hi * o.hi;
        return checked({std::min(std::min(a, b), std::min(c, d)), std::max(std::max(a, b), std::max(c, d))});
    }

private:
    // Unbounded unless both ends are finite (an infinite or NaN end loses the bound).
    static Range checked(const Range& r) { return r.bounded() ? r : unbounded(); }
};

} // namespace Core
