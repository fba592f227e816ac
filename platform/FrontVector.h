#pragma once
// A vector with room at its front: taking elements out near the top moves the few before them,
// not the many after, so a list emptied from its first row one row at a time costs one pass.
// Room left at the front is given back once it outgrows what is kept.
#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class FrontVector {
public:
    size_t size() const { return m_items.size() - m_first; }
    size_t capacity() const { return m_items.capacity() - m_first; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t i) { return m_items[m_first + i]; }
    const T& operator[](size_t i) const { return m_items[m_first + i]; }
    T* begin() { return m_items.data() + m_first; }
    T* end() { return m_items.data() + m_items.size(); }
    const T* begin() const { return m_items.data() + m_first; }
    const T* end() const { return m_items.data() + m_items.size(); }

    void push_back(const T& item) { m_items.push_back(item); }
    void reserve(size_t n) { m_items.reserve(m_first + n); }
    void resize(size_t n) { m_items.resize(m_first + n); }
    void assign(size_t n, const T& item) {
        m_first = 0;
        m_items.assign(n, item);
    }
    void clear() {
        m_first = 0;
        m_items.clear();
    }
    void shrink_to_fit() {
        Compact();
        m_items.shrink_to_fit();
    }
    void insert(size_t at, size_t count, const T& item) {
        m_items.insert(m_items.begin() + std::ptrdiff_t(m_first + at), count, item);
    }
    // Takes out [from, to), moving whichever side is shorter.
    void erase(size_t from, size_t to) {
        if (to <= from) return;
        const size_t n = to - from;
        if (from < size() - to) {
            std::move_backward(begin(), begin() + from, begin() + to);
            m_first += n;
            if (m_first > m_items.size() / 2 && m_first > 4096) Compact();
        } else {
            m_items.erase(m_items.begin() + std::ptrdiff_t(m_first + from), m_items.begin() + std::ptrdiff_t(m_first + to));
        }
    }
    // Takes the elements of `other`, which gets these.
    void swap(std::vector<T>& other) {
        Compact();
        m_items.swap(other);
    }

private:
    void Compact() {
        if (m_first == 0) return;
        m_items.erase(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_first));
        m_first = 0;
    }

    std::vector<T> m_items;
    size_t m_first = 0;
};
