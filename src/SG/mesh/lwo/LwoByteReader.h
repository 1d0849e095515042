// LwoByteReader: the big-endian primitive reads of LWO2 (ID4, U1, U2, U4, F4, VX, S0) over a
// block of memory, fenced by a stack of (sub-)chunk ends. A read never crosses the innermost
// end: one that would throws lwoReadError(lwoEndOfFile). The reader's internal helper.
#pragma once

#include "SG/mesh/lwo/LwoRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct lwoReadError {
    int code;
};

class LwoByteReader {
public:
    LwoByteReader(const uint8_t* data, size_t size) : data_(data), ends_{size} {}

    size_t position() const { return pos_; }
    size_t end() const { return ends_.back(); }
    size_t remaining() const { return end() - pos_; }
    bool atEnd() const { return pos_ >= end(); }

    // Fences the next `size` bytes (they must lie inside the current fence) until leave(),
    // which moves to their end whatever was read of them, then past a pad byte for an odd
    // size when the outer fence still holds one.
    void enter(size_t size)
    {
        need(size);
        ends_.push_back(pos_ + size);
    }
    void leave(bool padded)
    {
        pos_ = ends_.back();
        ends_.pop_back();
        if (padded && pos_ < end())
            ++pos_;
    }

    void rewind(size_t position) { pos_ = position; } // back to a position read before
    void skip(size_t n)
    {
        need(n);
        pos_ += n;
    }

    uint8_t u1()
    {
        need(1);
        return data_[pos_++];
    }
    uint16_t u2()
    {
        need(2);
        const uint16_t v = uint16_t(data_[pos_] << 8 | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t u4()
    {
        need(4);
        const uint32_t v = uint32_t(data_[pos_]) << 24 | uint32_t(data_[pos_ + 1]) << 16 |
                           uint32_t(data_[pos_ + 2]) << 8 | uint32_t(data_[pos_ + 3]);
        pos_ += 4;
        return v;
    }
    uint32_t id4() { return u4(); }
    void skipVX() { skip(!atEnd() && data_[pos_] == 0xFF ? 4 : 2); }
    float f4()
    {
        const uint32_t bits = u4();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Two bytes, or four when the first is 0xFF (then the low 24 bits are the index).
    uint32_t vx()
    {
        need(1);
        if (data_[pos_] != 0xFF)
            return u2();
        return u4() & 0xFFFFFF;
    }
    // Zero-terminated text, then a pad byte when the text and its zero are odd in length.
    // The zero must lie inside the fence; a pad byte beyond it is not needed.
    std::string s0()
    {
        const void* zero = std::memchr(data_ + pos_, 0, remaining());
        if (!zero)
            throw lwoReadError{lwoEndOfFile};
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - (data_ + pos_));
        std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length + 1;
        if ((length + 1) % 2 && pos_ < end())
            ++pos_;
        return text;
    }

    // Optional fields of a sub-chunk: read when the whole field fits, else left as they are.
    void opt(uint16_t& v)
    {
        if (remaining() >= 2)
            v = u2();
    }
    void opt(uint32_t& v) // U4
    {
        if (remaining() >= 4)
            v = u4();
    }
    void opt(float& v)
    {
        if (remaining() >= 4)
            v = f4();
    }
    void optVX(uint32_t& v)
    {
        if (remaining() >= 2 && (data_[pos_] != 0xFF || remaining() >= 4))
            v = vx();
    }
    void optVX(int32_t& v) // an envelope index: at most 24 bits, so it fits
    {
        uint32_t u = uint32_t(v);
        optVX(u);
        v = int32_t(u);
    }
    void optS0(std::string& s)
    {
        if (!atEnd())
            s = s0();
    }
    void opt(lwoValue& v)
    {
        opt(v.value);
        optVX(v.envelope);
    }
    void opt(lwoVector& v)
    {
        for (float& f : v.v)
            opt(f);
        optVX(v.envelope);
    }

private:
    void need(size_t n) const
    {
        if (n > remaining())
            throw lwoReadError{lwoEndOfFile};
    }

    const uint8_t* data_;
    size_t pos_ = 0;
    std::vector<size_t> ends_; // innermost last
};
