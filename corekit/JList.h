#pragma once

#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

// A doubly linked list reached by int position, walking from the front. A
// position outside the list throws std::out_of_range whose message names the
// element type: "JList<JTabPage*> index out of range".
template <typename T> class JList
{
public:
    using iterator = typename std::list<T>::iterator;
    using const_iterator = typename std::list<T>::const_iterator;

    void Append(const T& value) { std_list.push_back(value); }
    // Inserts before position index; index may equal Size() to append.
    void Insert(int index, const T& value)
    {
        if (index < 0 || index > Size())
            ThrowRangeError();
        std_list.insert(std::next(std_list.begin(), index), value);
    }
    void RemoveAt(int index) { std_list.erase(Position(std_list, index)); }
    void Clear() { std_list.clear(); }

    int Size() const { return int(std_list.size()); }
    int Count() const { return Size(); }
    bool IsEmpty() const { return std_list.empty(); }

    T& At(int index) { return *Position(std_list, index); }
    const T& At(int index) const { return *Position(std_list, index); }
    T& operator[](int index) { return At(index); }
    const T& operator[](int index) const { return At(index); }

    iterator begin() { return std_list.begin(); }
    iterator end() { return std_list.end(); }
    const_iterator begin() const { return std_list.begin(); }
    const_iterator end() const { return std_list.end(); }

private:
    template <typename List> static auto Position(List& list, int index)
    {
        if (index < 0 || index >= int(list.size()))
            ThrowRangeError();
        return std::next(list.begin(), index);
    }

    [[noreturn]] static void ThrowRangeError()
    {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
        std::string typeName = status == 0 && name ? name.get() : typeid(T).name();
        throw std::out_of_range("JList<" + typeName + "> index out of range");
    }

    std::list<T> std_list;
};
