#pragma once

#include <memory>

// A counted reference to an object that it owns: the object is deleted when
// the last reference to it goes. Copies may live in several threads.
template <typename T> class NPT_Reference
{
public:
    NPT_Reference() = default;
    explicit NPT_Reference(T* object) : m_object(object) {}
    template <typename U> NPT_Reference(const NPT_Reference<U>& other) : m_object(other.m_object) {}

    T* AsPointer() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    bool IsNull() const { return !m_object; }
    void Reset() { m_object.reset(); }
    bool operator==(const NPT_Reference& other) const { return m_object == other.m_object; }

private:
    template <typename U> friend class NPT_Reference;
    std::shared_ptr<T> m_object;
};
