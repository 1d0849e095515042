// TimeInterval: the [start, end] span of a track node in show seconds (the music
// position). Both ends count as inside; a start after the end contains no time at all.
// Plain value type; nothing enforces start <= end.
#pragma once

#include <iosfwd>

namespace EFX {

class TimeInterval {
public:
    TimeInterval() = default;
    TimeInterval(float start, float end) : start_(start), end_(end) {}

    bool contains(float timeSec) const { return start_ <= timeSec && timeSec <= end_; } // false for NaN

    float getStart() const { return start_; }
    void setStart(float start) { start_ = start; }
    float getEnd() const { return end_; }
    void setEnd(float end) { end_ = end; }
    float getLength() const { return end_ - start_; }

    TimeInterval& operator+=(float dt)
    {
        start_ += dt;
        end_ += dt;
        return *this;
    }
    TimeInterval& operator-=(float dt)
    {
        start_ -= dt;
        end_ -= dt;
        return *this;
    }
    TimeInterval operator+(float dt) const { return TimeInterval(*this) += dt; }
    TimeInterval operator-(float dt) const { return TimeInterval(*this) -= dt; }

    // Orderings compare whole intervals: a < b when a ends before b starts.
    bool operator<(const TimeInterval& o) const { return end_ < o.start_; }
    bool operator<=(const TimeInterval& o) const { return end_ <= o.start_; }
    bool operator>(const TimeInterval& o) const { return start_ > o.end_; }
    bool operator>=(const TimeInterval& o) const { return start_ >= o.end_; }
    bool operator==(const TimeInterval& o) const { return start_ == o.start_ && end_ == o.end_; }

    void read(std::istream& in);   // two raw floats, start then end
    void write(std::ostream& out) const;

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
};

} // namespace EFX
