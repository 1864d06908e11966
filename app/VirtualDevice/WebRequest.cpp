/*
 * Splits a request target into path and query and decodes query variables. It also lets WebReply
 * own an open file descriptor until the sender takes it; the destructor closes whatever is still
 * held.
 */
#include <app/VirtualDevice/WebRequest.h>

#include <unistd.h>

namespace VirtualDevice {

std::string_view WebRequest::Path() const
{
    std::string_view text(target);
    // With no '?', find gives npos and substr keeps the whole target.
    return text.substr(0, text.find('?'));
}

std::string_view WebRequest::Query() const
{
    std::string_view text(target);
    size_t mark = text.find('?');
    return mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool WebRequest::UrlDecode(std::string_view text, bool plusIsBlank, std::string& decoded)
{
    decoded.clear();
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both hex digits must lie inside the text: "%4" at the end fails, while "%41" gives
            // 'A'.
            if (i + 2 >= text.size())
                return false;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += (plusIsBlank && c == '+') ? ' ' : c;
        }
    }
    return true;
}

bool WebRequest::GetVariable(std::string_view name, size_t bufferSize, std::string& value) const
{
    std::string_view query = Query();
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        // The pair must start with the name followed by '=', so for name "id" the pair "idx=1" or
        // a bare "id" is skipped; the first match wins.
        if (pair.size() <= name.size() || pair[name.size()] != '=' || pair.substr(0, name.size()) != name)
            continue;
        // The value plus a NUL must fit: "abc" needs a bufferSize of at least 4.
        if (!UrlDecode(pair.substr(name.size() + 1), true, value) || value.size() + 1 > bufferSize) {
            value.clear();
            return false;
        }
        return true;
    }
    value.clear();
    return false;
}

WebReply::~WebReply()
{
    if (mFile >= 0)
        close(mFile);
}

void WebReply::SetFile(int descriptor, uint64_t size, std::string type)
{
    if (mFile >= 0)
        close(mFile);
    mFile = descriptor;
    kind = Kind::File;
    status = 200;
    fileSize = size;
    contentType = std::move(type);
    body.clear();
}

int WebReply::TakeFile()
{
    int descriptor = mFile;
    // -1 marks the reply as holding nothing, so its destructor no longer closes the handed-over
    // descriptor.
    mFile = -1;
    return descriptor;
}

} // namespace VirtualDevice
