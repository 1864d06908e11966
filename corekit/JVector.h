/*
 * Wraps std::vector<T> behind int sizes and indices: each method forwards to the held vector, with
 * negative counts and sizes clamped to zero in the constructors, Resize, Reserve and the pointer
 * Append. Iterators, Data and StdVector reach the same storage, so a change through any of them
 * shows in the others.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

// A thin vector with the library's method names. Sizes and indices are int;
// Insert, Erase and operator[] do no bounds test.
template <typename T> class JVector
{
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    JVector() = default;
    // A negative n gives an empty vector rather than a huge size_t length, so JVector(-1) has
    // Size() 0.
    explicit JVector(int n) : std_vector(n > 0 ? size_t(n) : 0) {}
    // A count of 0 or below copies nothing; count 3 copies data[0] to data[2].
    JVector(const T* data, int count) : std_vector(data, data + (count > 0 ? count : 0)) {}
    JVector(const std::vector<T>& vector) : std_vector(vector) {}
    JVector(std::vector<T>&& vector) : std_vector(std::move(vector)) {}
    JVector(std::initializer_list<T> list) : std_vector(list) {}

    bool IsEmpty() const { return std_vector.empty(); }
    int Size() const { return int(std_vector.size()); }
    int Length() const { return Size(); }
    int Count() const { return Size(); }
    int Capacity() const { return int(std_vector.capacity()); }

    void Resize(int size) { std_vector.resize(size > 0 ? size_t(size) : 0); }
    void Reserve(int size) { std_vector.reserve(size > 0 ? size_t(size) : 0); }

    void Append(const T& value) { std_vector.push_back(value); }
    void Append(T&& value) { std_vector.push_back(std::move(value)); }
    void Append(const T* data, int count)
    {
        // A count of 0 or below appends nothing and leaves data unread.
        if (count > 0)
            std_vector.insert(std_vector.end(), data, data + count);
    }
    void Append(const JVector<T>& other) { std_vector.insert(std_vector.end(), other.begin(), other.end()); }

    void Insert(int index, const T& value) { std_vector.insert(std_vector.begin() + index, value); }
    void Erase(int index) { std_vector.erase(std_vector.begin() + index); }

    // -1 when no element is equal.
    int IndexOf(const T& value) const
    {
        // std::find scans from the front with operator==, so the first equal element's index is
        // given, e.g. 1 for 7 in {3,7,7}.
        auto it = std::find(std_vector.begin(), std_vector.end(), value);
        return it == std_vector.end() ? -1 : int(it - std_vector.begin());
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }

    void Clear() { std_vector.clear(); }

    // For vectors of owned pointers.
    void DeleteAll()
    {
        // Each element is deleted once and the vector is then emptied, so no deleted pointer stays
        // in it; T must be a pointer to a single object made by new.
        for (auto& element : std_vector)
            delete element;
        std_vector.clear();
    }

    T* Data() { return std_vector.data(); }
    const T* Data() const { return std_vector.data(); }

    T& operator[](int index) { return std_vector[size_t(index)]; }
    const T& operator[](int index) const { return std_vector[size_t(index)]; }

    // Equality compares sizes and then elements in order with T's operator==.
    bool operator==(const JVector<T>& other) const { return std_vector == other.std_vector; }
    bool operator!=(const JVector<T>& other) const { return std_vector != other.std_vector; }

    std::vector<T>& StdVector() { return std_vector; }
    const std::vector<T>& StdVector() const { return std_vector; }

    iterator begin() { return std_vector.begin(); }
    iterator end() { return std_vector.end(); }
    const_iterator begin() const { return std_vector.begin(); }
    const_iterator end() const { return std_vector.end(); }
    reverse_iterator rbegin() { return std_vector.rbegin(); }
    reverse_iterator rend() { return std_vector.rend(); }
    const_reverse_iterator rbegin() const { return std_vector.rbegin(); }
    const_reverse_iterator rend() const { return std_vector.rend(); }

private:
    std::vector<T> std_vector;
};
