#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A list of texts held in one block of bytes with the texts' ends beside it,
// shared by every copy until one of them changes (the copy then takes its
// own). A long list costs two blocks however many texts it holds, and one
// list offered by many controls is held once: copies cost nothing, and
// freeing it, on any thread, gives back two blocks.
class COREKIT_API JTextList
{
public:
    // Gives the texts as JStrings, made as they are read.
    class Iterator
    {
    public:
        Iterator(const JTextList* list, int index) : mList(list), mIndex(index) {}
        JString operator*() const { return (*mList)[mIndex]; }
        Iterator& operator++()
        {
            ++mIndex;
            return *this;
        }
        bool operator==(const Iterator& other) const { return mIndex == other.mIndex; }
        bool operator!=(const Iterator& other) const { return mIndex != other.mIndex; }

    private:
        const JTextList* mList;
        int mIndex;
    };

    JTextList() = default;
    JTextList(const JVector<JString>& texts);
    JTextList(std::initializer_list<JString> texts);

    bool IsEmpty() const { return Size() == 0; }
    int Size() const { return mStorage ? int(mStorage->ends.size()) : 0; }
    // Not range-checked.
    JString operator[](int index) const;
    std::string_view View(int index) const;
    // -1 when no text is equal.
    int IndexOf(std::string_view text) const;
    int IndexOf(const JString& text) const { return IndexOf(std::string_view(text.StdString())); }

    // Room for texts of that many bytes in all, and for that many texts.
    void Reserve(size_t bytes, int count);
    void Append(std::string_view text);
    void Append(const JString& text) { Append(std::string_view(text.StdString())); }
    // 0 to Size(); other indexes insert nothing.
    void Insert(int index, const JString& text);
    // 0 to Size() - 1; other indexes change nothing.
    void Erase(int index);
    void Replace(int index, const JString& text);
    void Clear() { mStorage.reset(); }

    // Whether both hold the same block: neither has changed since one was
    // copied from the other.
    bool SharesWith(const JTextList& other) const { return mStorage && mStorage == other.mStorage; }
    bool operator==(const JTextList& other) const;

    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Size()}; }

private:
    struct Storage
    {
        std::string bytes;
        // The end of each text in bytes.
        std::vector<size_t> ends;
    };
    // The storage, this list's own.
    Storage& Own();
    size_t Start(int index) const { return index == 0 ? 0 : mStorage->ends[size_t(index) - 1]; }

    std::shared_ptr<Storage> mStorage;
};
