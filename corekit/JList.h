#pragma once

#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

// A doubly linked list reached by int position from the front. A position
// outside 0..Size()-1 throws std::out_of_range naming the element type.
template <typename T>
class JList
{
public:
    using iterator = typename std::list<T>::iterator;
    using const_iterator = typename std::list<T>::const_iterator;

    void Append(const T& value) { std_list.push_back(value); }
    int Size() const { return int(std_list.size()); }
    int Count() const { return Size(); }
    bool IsEmpty() const { return std_list.empty(); }
    void Clear() { std_list.clear(); }

    T& At(int index) { return *Position(index); }
    const T& At(int index) const { return *const_cast<JList*>(this)->Position(index); }
    T& operator[](int index) { return At(index); }
    const T& operator[](int index) const { return At(index); }

    void RemoveAt(int index) { std_list.erase(Position(index)); }

    iterator begin() { return std_list.begin(); }
    iterator end() { return std_list.end(); }
    const_iterator begin() const { return std_list.begin(); }
    const_iterator end() const { return std_list.end(); }

private:
    iterator Position(int index)
    {
        if (index < 0 || index >= Size())
            throw std::out_of_range("JList<" + TypeName() + "> index out of range");
        return std::next(std_list.begin(), index);
    }

    static std::string TypeName()
    {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }

    std::list<T> std_list;
};
