#pragma once
// A growing array of plain values on malloc/realloc: large blocks grow in
// place without being copied, and nothing is filled in before it is written.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

template <class T>
class PodBuffer {
public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& other) noexcept { swap(other); }
    PodBuffer& operator=(PodBuffer&& other) noexcept
    {
        PodBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    void swap(PodBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    // Makes room for `n` values in all: growing to them cannot fail.
    void reserve(size_t n)
    {
        if (n > m_capacity)
            reallocate(std::max(n, m_capacity + m_capacity / 2 + 64));
    }
    // Makes room for `n` more values and returns where they go.
    T* grow(size_t n)
    {
        reserve(m_size + n);
        T* p = m_data + m_size;
        m_size += n;
        return p;
    }
    void append(const T* p, size_t n)
    {
        if (n)
            std::memcpy(grow(n), p, n * sizeof(T));
    }
    void truncate(size_t n) { m_size = std::min(n, m_size); }
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    // Gives back the room beyond the values when it is clearly too much.
    void squeeze()
    {
        if (m_capacity > m_size + m_size / 16 + 64 || (m_size == 0 && m_capacity))
            reallocate(m_size);
    }

private:
    void reallocate(size_t capacity)
    {
        if (capacity == 0) {
            release();
            return;
        }
        void* p = std::realloc(m_data, capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
