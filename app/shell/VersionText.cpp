/*
 * Splits dotted numeric versions into integer lists and compares two lists with the shorter padded
 * by zeros. So "1.2" equals "1.2.0", and "1.10" is newer than "1.9".
 */
#include <app/shell/VersionText.h>

#include <algorithm>

std::vector<int32_t> VersionParts(const JString& text)
{
    const std::string& bytes = text.StdString();
    std::vector<int32_t> parts;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('.', start);
        if (end == std::string::npos)
            end = bytes.size();
        // A leading dot or two dots in a row give an empty piece; a trailing dot just ends the
        // loop.
        if (end == start)
            return {};
        int64_t value = 0;
        for (size_t i = start; i < end; ++i) {
            if (bytes[i] < '0' || bytes[i] > '9')
                return {};
            value = value * 10 + (bytes[i] - '0');
            if (value > INT32_MAX)
                return {};
        }
        parts.push_back(int32_t(value));
        start = end + 1;
    }
    return parts;
}

bool IsNewerVersion(const JString& release, const JString& current)
{
    std::vector<int32_t> newer = VersionParts(release);
    std::vector<int32_t> older = VersionParts(current);
    if (newer.empty() || older.empty())
        return false;
    const size_t length = std::max(newer.size(), older.size());
    newer.resize(length, 0);
    older.resize(length, 0);
    // Vectors compare element by element: "1.2.3" against "1.2" becomes {1,2,3} > {1,2,0}, which
    // is true.
    return newer > older;
}
