#include "Core/sel/SELRange.h"

#include "Core/Spectrum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace Core {

namespace {

using Op = SELProgram::Op;
using Instruction = SELProgram::Instruction;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;
constexpr int kLibraryUlps = 2; // the maths library's float functions are off by less than this

// Every float a stack slot may hold: [lo, hi] (ends may be infinite), and NaN when `nan`.
struct Interval {
    double lo = -kInf;
    double hi = kInf;
    bool nan = true;

    bool finite() const { return std::isfinite(lo) && std::isfinite(hi); }
    bool contains(double x) const { return lo <= x && x <= hi; }
};

Interval everything() { return {}; }

Interval point(double v)
{
    return std::isnan(v) ? everything() : Interval{v, v, false};
}

// The float nearest below (down) or above x, `ulps` floats further out; infinite past
// the float range, as float rounding goes there.
double toFloat(double x, bool down, int ulps)
{
    const float limit = down ? -INFINITY : INFINITY;
    if (x > FLT_MAX)
        return down ? FLT_MAX : kInf;
    if (x < -FLT_MAX)
        return down ? -kInf : -FLT_MAX;
    float f = float(x);
    if (down ? double(f) > x : double(f) < x)
        f = std::nextafter(f, limit);
    for (int i = 0; i < ulps; ++i)
        f = std::nextafter(f, limit);
    return f;
}

// [a, b] in either order, for values the operation computed in float: the ends pushed out
// to floats, and `ulps` float steps more for a library function that may be that far off.
// The operands are floats, so a double end is within far less than a float step of the
// exact one, which a correctly rounded operation rounds to the float nearest it. NaN ends
// make it everything.
Interval rounded(double a, double b, bool nan, int ulps = 0)
{
    if (std::isnan(a) || std::isnan(b))
        return everything();
    const double lo = std::min(a, b), hi = std::max(a, b);
    return {toFloat(lo, true, ulps), toFloat(hi, false, ulps), nan};
}

Interval join(const Interval& a, const Interval& b)
{
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), a.nan || b.nan};
}

// The smallest and largest of the values; everything when one is NaN.
Interval extremes(std::initializer_list<double> values, bool nan, int ulps = 0)
{
    double lo = kInf, hi = -kInf;
    for (double v : values) {
        if (std::isnan(v))
            return everything();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return rounded(lo, hi, nan, ulps);
}

Interval add(const Interval& a, const Interval& b)
{
    return extremes({a.lo + b.lo, a.hi + b.hi}, a.nan || b.nan);
}

Interval subtract(const Interval& a, const Interval& b)
{
    return extremes({a.lo - b.hi, a.hi - b.lo}, a.nan || b.nan);
}

Interval multiply(const Interval& a, const Interval& b)
{
    return extremes({a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi}, a.nan || b.nan);
}

// a / b, and 0 for b == 0 (the evaluator's rule).
Interval divide(const Interval& a, const Interval& b)
{
    const bool nan = a.nan || b.nan;
    if (b.lo == 0 && b.hi == 0)
        return {0, 0, nan};
    if (b.contains(0))
        return {-kInf, kInf, nan || !a.finite()}; // a divisor near 0 gives any magnitude
    return extremes({a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi}, nan);
}

Interval power(const Interval& a, const Interval& b)
{
    const bool nan = a.nan || b.nan;
    if (b.lo == b.hi && !b.nan) {
        const double k = b.lo;
        if (k == 0)
            return point(1); // pow(x, 0) is 1 for any x, NaN included
        if (std::isfinite(k) && std::floor(k) == k) {
            if (a.contains(0) && k < 0)
                return {-kInf, kInf, a.nan};
            // x^k is monotonic on each side of 0; an even k has its least value at 0.
            const double zero = a.contains(0) ? 0 : std::pow(a.lo, k);
            return extremes({std::pow(a.lo, k), std::pow(a.hi, k), zero}, a.nan, kLibraryUlps);
        }
    }
    if (a.lo < 0)
        return everything(); // a negative base to a fractional power is NaN
    // x^y = exp(y ln x) is bilinear in (y, ln x) under exp: its extremes lie at the corners,
    // unless a corner is indeterminate (0 or infinity to 0, 1 to infinity).
    const bool indeterminate = ((a.lo == 0 || a.hi == kInf) && b.contains(0)) ||
                               (a.contains(1) && !b.finite());
    if (indeterminate)
        return {0, kInf, nan};
    return extremes({std::pow(a.lo, b.lo), std::pow(a.lo, b.hi), std::pow(a.hi, b.lo), std::pow(a.hi, b.hi)}, nan,
                    kLibraryUlps);
}

// fmod: the sign of a, less than |b| and no more than |a| in magnitude; NaN for b == 0 or
// an infinite a. Exact in float.
Interval modulo(const Interval& a, const Interval& b)
{
    const bool nan = a.nan || b.nan || b.contains(0) || !a.finite();
    const double most = std::max(std::fabs(b.lo), std::fabs(b.hi));
    return {a.lo >= 0 ? 0 : -std::min(-a.lo, most), a.hi <= 0 ? 0 : std::min(a.hi, most), nan};
}

Interval lessEq(const Interval& a, const Interval& b)
{
    if (!a.nan && !b.nan) {
        if (a.hi <= b.lo)
            return point(1);
        if (a.lo > b.hi)
            return point(0);
    }
    return {0, 1, false};
}

// sin(x + shift) over the interval: its ends, and 1 or -1 where a peak or trough lies inside.
Interval wave(const Interval& x, double shift)
{
    const bool nan = x.nan || !x.finite();
    if (!x.finite() || x.hi - x.lo >= 2 * kPi)
        return {-1, 1, nan};
    const double lo = x.lo + shift, hi = x.hi + shift;
    const auto hits = [&](double at) { // some at + 2 pi k in [lo, hi]
        return std::ceil((lo - at) / (2 * kPi)) <= std::floor((hi - at) / (2 * kPi));
    };
    Interval r = rounded(std::sin(lo), std::sin(hi), nan, kLibraryUlps);
    if (hits(kPi / 2))
        r.hi = 1;
    if (hits(-kPi / 2))
        r.lo = -1;
    r.lo = std::max(r.lo, -1.0);
    r.hi = std::min(r.hi, 1.0);
    return r;
}

Interval tangent(const Interval& x)
{
    const bool nan = x.nan || !x.finite();
    if (!x.finite() || x.hi - x.lo >= kPi ||
        std::ceil((x.lo - kPi / 2) / kPi) <= std::floor((x.hi - kPi / 2) / kPi)) // a pole inside
        return {-kInf, kInf, nan};
    return rounded(std::tan(x.lo), std::tan(x.hi), nan, kLibraryUlps);
}

// f increasing on [lo, hi] clamped to its domain [from, to]; NaN outside it.
template <class F>
Interval increasing(const Interval& x, F f, double from, double to)
{
    const bool nan = x.nan || x.lo < from || x.hi > to;
    const double lo = std::clamp(x.lo, from, to), hi = std::clamp(x.hi, from, to);
    return rounded(f(lo), f(hi), nan, kLibraryUlps);
}

Interval absolute(const Interval& x)
{
    if (x.lo >= 0)
        return x;
    if (x.hi <= 0)
        return {-x.hi, -x.lo, x.nan};
    return {0, std::max(-x.lo, x.hi), x.nan};
}

// The most any band x may name reaches: the bands the evaluator rounds x to, and one more
// on each side for its float rounding.
double bandsReach(const Interval& x)
{
    const double first = std::max(0.0, std::floor(x.lo + 0.5) - 1);
    const double last = std::min(spectrumSize - 1.0, std::floor(x.hi + 0.5) + 1);
    float most = 0;
    for (double band = first; band <= last; ++band)
        most = std::max(most, Core::spectrumReach(int(band)));
    return most;
}

Interval unary(Op op, const Interval& x)
{
    switch (op) {
    case Op::Sin: return wave(x, 0);
    case Op::Cos: return wave(x, kPi / 2);
    case Op::Tan: return tangent(x);
    case Op::Asin: return increasing(x, [](double v) { return std::asin(v); }, -1, 1);
    case Op::Acos: { // decreasing: the negated increasing -acos
        const Interval r = increasing(x, [](double v) { return -std::acos(v); }, -1, 1);
        return {-r.hi, -r.lo, r.nan};
    }
    case Op::Atan: return increasing(x, [](double v) { return std::atan(v); }, -kInf, kInf);
    case Op::Log: return increasing(x, [](double v) { return std::log(v); }, 0, kInf);
    case Op::Exp: return increasing(x, [](double v) { return std::exp(v); }, -kInf, kInf);
    case Op::Sqrt: return increasing(x, [](double v) { return std::sqrt(v); }, 0, kInf);
    case Op::Floor: return {std::floor(x.lo), std::floor(x.hi), x.nan};
    case Op::Ceil: return {std::ceil(x.lo), std::ceil(x.hi), x.nan};
    case Op::Abs: return absolute(x);
    case Op::Fft: // NaN or a band outside the spectrum reads 0
        if (!x.nan && (x.hi + 0.5 < 0 || x.lo + 0.5 >= spectrumSize))
            return point(0);
        return {0, bandsReach(x), false};
    case Op::Deg: return multiply(x, point(57.2957763671875));
    case Op::Rad: return multiply(x, point(0.01745329238474369));
    default: return point(0);
    }
}

Interval binary(Op op, const Interval& a, const Interval& b)
{
    switch (op) {
    case Op::Add: case Op::AddImm: return add(a, b);
    case Op::Sub: case Op::SubImm: return subtract(a, b);
    case Op::Mul: case Op::MulImm: return multiply(a, b);
    case Op::Div: case Op::DivImm: return divide(a, b);
    case Op::Pow: case Op::PowImm: return power(a, b);
    case Op::Mod: case Op::ModImm: return modulo(a, b);
    case Op::LessEq: case Op::LessEqImm: return lessEq(a, b);
    default: return everything();
    }
}

bool isImmediate(Op op) { return op >= Op::AddImm && op <= Op::LessEqImm; }
bool isBinary(Op op) { return op >= Op::Add && op <= Op::LessEq; }

// A branch's state where it arrives by a jump. The compiler's ifs leave the stack below
// them as they found it, so only the depth and the value an if leaves need keeping.
struct Arrival {
    size_t depth;
    bool withTop; // a then-branch's end arrives with its value; an else-branch's start without
    Interval top;
};

} // namespace

Range SELRange::of(const std::vector<Instruction>& code, float from, float to)
{
    if (!(from <= to))
        return Range::unbounded();
    std::vector<Interval> stack;
    std::map<uint32_t, std::vector<Arrival>> pending;
    bool live = true; // the instruction can be reached
    for (uint32_t pc = 0; pc < code.size(); ++pc) {
        const auto arrivals = pending.find(pc);
        if (arrivals != pending.end()) {
            for (const Arrival& arrival : arrivals->second) {
                const size_t below = arrival.depth - (arrival.withTop ? 1 : 0);
                if (!live) {
                    if (stack.size() < below)
                        return Range::unbounded();
                    stack.resize(below);
                    if (arrival.withTop)
                        stack.push_back(arrival.top);
                    live = true;
                } else if (stack.size() != arrival.depth) {
                    return Range::unbounded();
                } else if (arrival.withTop) {
                    stack.back() = join(stack.back(), arrival.top);
                }
            }
            pending.erase(arrivals);
        }
        if (!live)
            continue;
        const Instruction& in = code[pc];
        const size_t needs = in.op == Op::Const || in.op == Op::Time ? 0 : isBinary(in.op) ? 2 : 1;
        if (stack.size() < needs)
            return Range::unbounded();
        if (in.op == Op::Const) {
            stack.push_back(point(in.value));
        } else if (in.op == Op::Time) {
            stack.push_back({from, to, false});
        } else if (isBinary(in.op)) {
            const Interval b = stack.back();
            stack.pop_back();
            stack.back() = binary(in.op, stack.back(), b);
        } else if (isImmediate(in.op)) {
            stack.back() = binary(in.op, stack.back(), point(in.value));
        } else if (in.op == Op::JumpIfZero || in.op == Op::Jump) {
            if (in.target <= pc || in.target >= code.size())
                return Range::unbounded();
            if (in.op == Op::Jump) {
                pending[in.target].push_back({stack.size(), true, stack.back()});
                live = false;
                continue;
            }
            const Interval condition = stack.back();
            stack.pop_back();
            if (condition.contains(0))
                pending[in.target].push_back({stack.size(), false, {}});
            live = condition.nan || condition.lo != 0 || condition.hi != 0; // the then-branch runs for any other value
        } else if (in.op == Op::End) {
            const Interval& result = stack.back();
            return result.nan ? Range::unbounded() : Range{result.lo, result.hi};
        } else {
            stack.back() = unary(in.op, stack.back());
        }
    }
    return Range::unbounded();
}

} // namespace Core
