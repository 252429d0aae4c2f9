#pragma once
// A value that threads share, together with the mutex that guards it: every
// access takes the lock for exactly one copy or one call, so no access can
// forget the lock, hold it longer, or take a second one meanwhile.
//
// With() hands the value to a function under the lock and returns a copy of
// what the function returns, never a reference into the value. Nothing here
// fails.

#include <mutex>
#include <utility>

namespace ruvo {

template <typename T> class Locked {
public:
    template <typename... Args>
    explicit Locked(Args&&... args) : m_value(std::forward<Args>(args)...) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    T Get() const {
        std::lock_guard lock(m_lock);
        return m_value;
    }
    void Set(T value) {
        std::lock_guard lock(m_lock);
        m_value = std::move(value);
    }
    template <typename F> auto With(F&& f) {
        std::lock_guard lock(m_lock);
        return std::forward<F>(f)(m_value);
    }
    template <typename F> auto With(F&& f) const {
        std::lock_guard lock(m_lock);
        return std::forward<F>(f)(m_value);
    }

private:
    mutable std::mutex m_lock;
    T m_value;
};

} // namespace ruvo
