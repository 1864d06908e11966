#pragma once

#include <cstring>
#include <string_view>

namespace VirtualDevice {

// A non-owning view of bytes, not terminated. Views order by their common
// bytes, the shorter first when those are equal.
class WebString
{
public:
    constexpr WebString() = default;
    WebString(const char* literal) : mData(literal), mSize(literal ? std::strlen(literal) : 0) {}
    constexpr WebString(const char* data, size_t size) : mData(data), mSize(size) {}

    const char* Data() const { return mData; }
    size_t Size() const { return mSize; }
    std::string_view View() const { return {mData, mSize}; }

    bool operator<(const WebString& other) const { return View() < other.View(); }
    bool operator==(const WebString& other) const { return View() == other.View(); }

private:
    const char* mData = "";
    size_t mSize = 0;
};

} // namespace VirtualDevice
