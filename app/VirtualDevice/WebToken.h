#pragma once

#include <cstring>

namespace VirtualDevice {

// A login token: 16 bytes and a terminating NUL, ordered by the 16 bytes.
class WebToken
{
public:
    static constexpr int Length = 16;

    WebToken() = default;
    WebToken(const char* text)
    {
        if (text)
            std::strncpy(mText, text, Length);
    }

    const char* Data() const { return mText; }
    char* Data() { return mText; }

    bool operator<(const WebToken& other) const { return std::memcmp(mText, other.mText, Length) < 0; }
    bool operator==(const WebToken& other) const { return std::memcmp(mText, other.mText, Length) == 0; }

private:
    char mText[Length + 1] = {};
};

} // namespace VirtualDevice
