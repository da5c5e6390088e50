#pragma once

#include <atomic>

// A plain value shared between threads: every read and write is whole, with
// relaxed ordering. Each such global is written in one place at a time and
// read by polling, so no reader needs more than the latest value.
template <typename T> class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic(T value = T()) noexcept : m_value(value) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }
    RelaxedAtomic& operator=(T value) noexcept
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    T load() const noexcept { return m_value.load(std::memory_order_relaxed); }
    void store(T value) noexcept { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};
