/*
 * Keeps a JTextList's texts in one byte string with each text's end offset beside it: text i runs
 * from the previous end, or 0, to ends[i]. Reads slice that block without copying. Each edit calls
 * Own first, which copies a shared block, then moves the ends after the changed text.
 */
#include <corekit/JTextList.h>

JTextList::JTextList(const JVector<JString>& texts)
{
    // Summing the sizes first lets Reserve size both blocks once, so the appends below do not
    // reallocate.
    size_t bytes = 0;
    for (const JString& text : texts)
        bytes += text.StdString().size();
    Reserve(bytes, texts.Size());
    for (const JString& text : texts)
        Append(text);
}

JTextList::JTextList(std::initializer_list<JString> texts) : JTextList(JVector<JString>(texts)) {}

JString JTextList::operator[](int index) const
{
    const std::string_view text = View(index);
    return JString(text.data(), int(text.size()));
}

std::string_view JTextList::View(int index) const
{
    const size_t start = Start(index);
    return std::string_view(mStorage->bytes).substr(start, mStorage->ends[size_t(index)] - start);
}

int JTextList::IndexOf(std::string_view text) const
{
    for (int index = 0; index < Size(); ++index) {
        if (View(index) == text)
            return index;
    }
    return -1;
}

JTextList::Storage& JTextList::Own()
{
    // A list with no block yet gets an empty one, and a block held by another copy is copied so
    // that the edit does not show through that copy.
    if (!mStorage)
        mStorage = std::make_shared<Storage>();
    else if (mStorage.use_count() > 1)
        mStorage = std::make_shared<Storage>(*mStorage);
    return *mStorage;
}

void JTextList::Reserve(size_t bytes, int count)
{
    Storage& storage = Own();
    storage.bytes.reserve(bytes);
    storage.ends.reserve(count > 0 ? size_t(count) : 0);
}

void JTextList::Append(std::string_view text)
{
    Storage& storage = Own();
    storage.bytes.append(text);
    storage.ends.push_back(storage.bytes.size());
}

void JTextList::Insert(int index, const JString& text)
{
    if (index < 0 || index > Size())
        return;
    const size_t start = Start(index);
    const std::string& bytes = text.StdString();
    Storage& storage = Own();
    storage.bytes.insert(start, bytes);
    // The new text's end is first set to its start, then it and every later end move by its size:
    // ends [3,5] with "ab" inserted at 1 become [3,3,5], then [3,5,7].
    storage.ends.insert(storage.ends.begin() + index, start);
    for (size_t at = size_t(index); at < storage.ends.size(); ++at)
        storage.ends[at] += bytes.size();
}

void JTextList::Erase(int index)
{
    if (index < 0 || index >= Size())
        return;
    const size_t start = Start(index);
    const size_t length = mStorage->ends[size_t(index)] - start;
    Storage& storage = Own();
    storage.bytes.erase(start, length);
    storage.ends.erase(storage.ends.begin() + index);
    for (size_t at = size_t(index); at < storage.ends.size(); ++at)
        storage.ends[at] -= length;
}

void JTextList::Replace(int index, const JString& text)
{
    if (index < 0 || index >= Size())
        return;
    const size_t start = Start(index);
    const size_t length = mStorage->ends[size_t(index)] - start;
    const std::string& bytes = text.StdString();
    Storage& storage = Own();
    storage.bytes.replace(start, length, bytes);
    // Subtracting before adding cannot wrap, as each end from index on is at least length: ends
    // [3,5,7] with text 1 replaced by 3 bytes become [3,6,8].
    for (size_t at = size_t(index); at < storage.ends.size(); ++at)
        storage.ends[at] = storage.ends[at] - length + bytes.size();
}

bool JTextList::operator==(const JTextList& other) const
{
    if (Size() != other.Size())
        return false;
    // Comparing ends as well as bytes tells ["ab","c"] from ["a","bc"], which hold the same bytes.
    return IsEmpty() || SharesWith(other) ||
           (mStorage->bytes == other.mStorage->bytes && mStorage->ends == other.mStorage->ends);
}
