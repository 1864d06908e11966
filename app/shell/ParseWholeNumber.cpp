/*
 * Skips leading white space, reads one optional sign, then adds up digits into a 64-bit magnitude
 * that is capped at each step, and clamps the signed result into the 32-bit range.
 */
#include <app/shell/ParseWholeNumber.h>

#include <algorithm>
#include <limits>

namespace {

bool IsSpace(char c)
{
    // Tab, line feed, vertical tab, form feed and carriage return lie between '\t' and '\r', so
    // this matches the C locale's white space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int32_t> ParseWholeNumber(const JString& text)
{
    const std::string& bytes = text.StdString();
    size_t at = 0;
    while (at < bytes.size() && IsSpace(bytes[at]))
        ++at;
    bool negative = false;
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-'))
        negative = bytes[at++] == '-';
    if (at >= bytes.size() || !IsDigit(bytes[at]))
        return std::nullopt;
    // One past the largest magnitude is enough to know the value saturates.
    constexpr int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; at < bytes.size() && IsDigit(bytes[at]); ++at)
        magnitude = std::min(magnitude * 10 + (bytes[at] - '0'), Limit);
    const int64_t value = negative ? -magnitude : magnitude;
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
