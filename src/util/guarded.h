/*
 * Keeps one value and its mutex together so that every access goes through the lock. A Locked
 * handle from lock() holds the mutex until the handle is destroyed. with() and copy() hold it only
 * for the length of one call.
 */
#pragma once
// A value reachable only with its lock held.

#include <mutex>
#include <utility>

namespace vx {

template <class T>
class Guarded {
public:
    class Locked {
    public:
        T& operator*() const { return *value_; }
        T* operator->() const { return value_; }

    private:
        friend class Guarded;
        Locked(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) { }
        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) { }

    Locked lock() { return Locked(mutex_, value_); }

    template <class F>
    decltype(auto) with(F&& f)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

    // Returns by value, so the caller's copy stays usable after the lock is released.
    T copy()
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    std::mutex mutex_;
    T value_{};
};

} // namespace vx
