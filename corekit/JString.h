#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JVector.h>

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

// UTF-8 text with a cached code-point count. Every public position and length
// counts code points, never bytes. Bytes that are not valid UTF-8 stay in the
// text; they only stop the count, so positions beyond them clamp there.
//
// NOTE: the regular-expression forms use std::regex, which recurses per
// character and overflows the stack on long subjects. They are meant for
// fixed patterns over short texts; everything else passes regular_match false.
// An invalid pattern throws std::regex_error to the caller.
class COREKIT_API JString
{
public:
    enum SplitBehavior { KeepEmptyParts = 0, SkipEmptyParts = 1 };

    JString() = default;
    JString(const char* text);
    JString(const std::string& text);
    JString(std::string&& text);
    JString(const void* data, int length);
    // Bytes the caller knows to be ASCII without a zero byte (numbers,
    // separators): the count is the length, taken without looking.
    static JString FromAscii(const char* data, int length);

    JString(const JString&) = default;
    JString(JString&& other) noexcept
        : mWordCount(std::exchange(other.mWordCount, 0)), std_string(std::move(other.std_string))
    {
        other.std_string.clear();
    }
    JString& operator=(const JString&) = default;
    JString& operator=(JString&& other) noexcept
    {
        if (this != &other) {
            mWordCount = std::exchange(other.mWordCount, 0);
            std_string = std::move(other.std_string);
            other.std_string.clear();
        }
        return *this;
    }
    ~JString() = default;

    bool IsEmpty() const { return std_string.empty(); }
    int ByteCount() const { return int(std_string.size()); }
    int Count() const { return mWordCount; }
    int Length() const { return mWordCount; }
    const char* Data() const { return std_string.c_str(); }
    operator const char*() const { return std_string.c_str(); }
    const std::string& StdString() const { return std_string; }

    JString& Clear();
    JString& ToLower();
    JString& ToUpper();
    JString& Append(char c);
    JString& Append(const char* text);
    JString& Append(const JString& text);
    JString& operator+=(char c) { return Append(c); }
    JString& operator+=(const char* text) { return Append(text); }
    JString& operator+=(const JString& text) { return Append(text); }
    JString& Insert(int pos, char c);
    JString& Insert(int pos, const char* text);
    JString& Insert(int pos, const JString& text);
    JString& Erase(int pos, int length);
    JString& Replace(const char* before, const char* after, bool regular_match = false);
    JString& Replace(const JString& before, const JString& after, bool regular_match = false);

    JString Left(int n) const;
    JString Mid(int pos, int length) const;

    // For editors that work near one place of a long text: the byte offset of
    // character pos, walked from a character whose offset the caller knows
    // (fromPos at fromByte) when that is nearer than the start. The edits
    // below take such an offset, so that they do not walk from the start.
    size_t ByteOffset(int pos, int fromPos, size_t fromByte) const;
    JString& InsertAtByte(size_t byteOffset, const JString& text);
    // Erases length characters from the one at byteOffset.
    JString& EraseAtByte(size_t byteOffset, int length);
    JString MidAtByte(size_t byteOffset, int length) const;
    JVector<JString> Split(const JString& separator, SplitBehavior behavior = KeepEmptyParts) const;
    int IndexOf(const JString& text, bool regular_match = false) const;
    int LastIndexOf(const JString& text, bool regular_match = false) const;
    int Statistics(const JString& text, bool regular_match = false) const;
    bool Contains(const JString& text, bool regular_match = false) const;
    // Calls back once per match with the whole match followed by every group.
    void Find(const char* regex, const std::function<void(const JVector<JString>&)>& callback) const;

    // Invalid UTF-8 and unpaired surrogates become U+FFFD. ToUTF16 stops at the
    // first zero byte; FromUTF16 reads exactly `length` units.
    JVector<unsigned short> ToUTF16() const;
    static JString FromUTF16(const void* data, int length);

    static JString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    bool operator==(const JString& other) const { return std_string == other.std_string; }
    bool operator!=(const JString& other) const { return std_string != other.std_string; }
    bool operator<(const JString& other) const { return std_string < other.std_string; }
    bool operator<=(const JString& other) const { return std_string <= other.std_string; }
    bool operator>(const JString& other) const { return std_string > other.std_string; }
    bool operator>=(const JString& other) const { return std_string >= other.std_string; }
    bool operator==(const char* other) const { return Compare(other) == 0; }
    bool operator!=(const char* other) const { return Compare(other) != 0; }
    bool operator<(const char* other) const { return Compare(other) < 0; }
    bool operator<=(const char* other) const { return Compare(other) <= 0; }
    bool operator>(const char* other) const { return Compare(other) > 0; }
    bool operator>=(const char* other) const { return Compare(other) >= 0; }

private:
    int Compare(const char* other) const { return std_string.compare(other ? other : ""); }
    void Recount();

    int mWordCount = 0;
    std::string std_string;
};

COREKIT_API JString operator+(const JString& left, char right);
COREKIT_API JString operator+(const JString& left, const char* right);
COREKIT_API JString operator+(const JString& left, const JString& right);
COREKIT_API JString operator+(char left, const JString& right);
COREKIT_API JString operator+(const char* left, const JString& right);

inline bool operator==(const char* left, const JString& right) { return right == left; }
inline bool operator!=(const char* left, const JString& right) { return right != left; }
inline bool operator<(const char* left, const JString& right) { return right > left; }
inline bool operator<=(const char* left, const JString& right) { return right >= left; }
inline bool operator>(const char* left, const JString& right) { return right < left; }
inline bool operator>=(const char* left, const JString& right) { return right <= left; }

COREKIT_API std::ostream& operator<<(std::ostream& stream, const JString& text);

template <>
struct std::hash<JString> {
    size_t operator()(const JString& text) const noexcept { return std::hash<std::string>()(text.StdString()); }
};
