/*
 * Wraps std::map so that callers use the library's method names, and gives const iteration its own
 * iterator that yields itself on dereference, so a loop variable exposes Key() and Value() instead
 * of first and second. Mutable iteration and the non-const Find hand out raw std::map iterators;
 * the const ones hand out the wrapper, which converts from either kind of std iterator. The const
 * operator[] never inserts, while the non-const one inserts a default value for a missing key, as
 * std::map does.
 */
#pragma once

#include <initializer_list>
#include <iterator>
#include <map>

// A thin ordered map with the library's method names. With JString keys the
// order is the strings' byte order.
template <typename K, typename V> class JMap
{
public:
    using iterator = typename std::map<K, V>::iterator;

    // Wraps a std::map const_iterator and can be built from the mutable iterator, so results of
    // the non-const Find or begin compare with const ones.
    class const_iterator
    {
    public:
        const_iterator() = default;
        const_iterator(typename std::map<K, V>::const_iterator it) : std_iterator(it) {}
        const_iterator(iterator it) : std_iterator(it) {}

        const K& Key() const { return std_iterator->first; }
        const V& Value() const { return std_iterator->second; }

        // The iterator is its own element, so that it->Key() reads naturally.
        const const_iterator& operator*() const { return *this; }
        const const_iterator* operator->() const { return this; }

        bool operator==(const const_iterator& other) const { return std_iterator == other.std_iterator; }
        bool operator!=(const const_iterator& other) const { return std_iterator != other.std_iterator; }

        const_iterator& operator++()
        {
            ++std_iterator;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++std_iterator;
            return old;
        }
        const_iterator& operator--()
        {
            --std_iterator;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --std_iterator;
            return old;
        }
        // std::advance on a bidirectional iterator walks n single steps, so += n costs n steps,
        // and a negative n walks backwards.
        const_iterator& operator+=(int n)
        {
            std::advance(std_iterator, n);
            return *this;
        }
        const_iterator& operator-=(int n)
        {
            std::advance(std_iterator, -n);
            return *this;
        }
        const_iterator operator+(int n) const { return const_iterator(*this) += n; }
        const_iterator operator-(int n) const { return const_iterator(*this) -= n; }

    private:
        typename std::map<K, V>::const_iterator std_iterator;
    };

    JMap() = default;
    JMap(std::initializer_list<std::pair<const K, V>> list) : std_map(list) {}

    iterator Find(const K& key) { return std_map.find(key); }
    const_iterator Find(const K& key) const { return std_map.find(key); }

    V& operator[](const K& key) { return std_map[key]; }
    // A missing key gives a default value rather than an exception.
    const V& operator[](const K& key) const
    {
        // One default-constructed value per instantiation, shared by every map of this type, so
        // the returned reference stays valid after the call and the map itself is never changed.
        static const V missing{};
        auto it = std_map.find(key);
        return it == std_map.end() ? missing : it->second;
    }

    // Replaces the value of an existing key.
    void Insert(const K& key, const V& value) { std_map.insert_or_assign(key, value); }

    void Remove(const K& key) { std_map.erase(key); }
    void Remove(const iterator& it) { std_map.erase(it); }
    // Returns the iterator after the erased entry, so a loop can remove entries while it walks the
    // map.
    iterator Erase(const iterator& it) { return std_map.erase(it); }

    void Clear() { std_map.clear(); }
    bool Contains(const K& key) const { return std_map.find(key) != std_map.end(); }
    bool IsEmpty() const { return std_map.empty(); }
    int Size() const { return int(std_map.size()); }
    int Length() const { return Size(); }
    int Count() const { return Size(); }

    // For maps of owned pointer values.
    void DeleteAll()
    {
        // Deletes each value before clearing, so the map must own every pointer it holds and no
        // pointer may appear under two keys.
        for (auto& entry : std_map)
            delete entry.second;
        std_map.clear();
    }

    iterator begin() { return std_map.begin(); }
    iterator end() { return std_map.end(); }
    const_iterator begin() const { return const_iterator(std_map.cbegin()); }
    const_iterator end() const { return const_iterator(std_map.cend()); }

    std::map<K, V>& StdMap() { return std_map; }
    const std::map<K, V>& StdMap() const { return std_map; }

private:
    std::map<K, V> std_map;
};
