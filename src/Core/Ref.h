// Ref<T>: intrusive smart pointer over Countable. Copying counts, destroying releases.
// Equality is identity. Downcasts go through refCast (a checked dynamic_cast).
#pragma once

#include "Core/Countable.h"

#include <cstddef>
#include <utility>

namespace Core {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { acquire(p_); }
    Ref(const Ref& o) : p_(o.p_) { acquire(p_); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) { acquire(p_); } // implicit upcast
    ~Ref() { reset(); }

    // The new object is counted before the old one is released, so assigning the
    // pointer already held (or one only the old object keeps alive) is safe.
    Ref& operator=(T* p)
    {
        acquire(p);
        T* old = p_;
        p_ = p;
        release(old);
        return *this;
    }
    Ref& operator=(const Ref& o)
    {
        if (this != &o)
            *this = o.p_;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            release(old);
        }
        return *this;
    }

    void reset() { *this = static_cast<T*>(nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    bool operator!() const { return p_ == nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator!=(const Ref& a, const Ref& b) { return a.p_ != b.p_; }
    friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }
    friend bool operator!=(const Ref& a, const T* b) { return a.p_ != b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }
    friend bool operator!=(const Ref& a, std::nullptr_t) { return a.p_ != nullptr; }

private:
    static void acquire(T* p)
    {
        if (p)
            static_cast<Countable*>(p)->addRef();
    }
    static void release(T* p)
    {
        if (p)
            static_cast<Countable*>(p)->releaseRef();
    }

    T* p_ = nullptr;
};

// A counted reference to the same object as another type, or null when it is not one.
template <class T, class U>
Ref<T> refCast(const Ref<U>& r)
{
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

} // namespace Core
