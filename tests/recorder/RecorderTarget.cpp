/*
 * Splits a request target into a percent-decoded path, an operation name and decoded query pairs,
 * and reads a checked line number from the query.
 */
#include "RecorderTarget.h"

#include "RecorderFixture.h"

#include <algorithm>
#include <charconv>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A malformed escape is kept as it stands.
std::string PercentDecode(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after '%': "%41" becomes 'A', while a trailing "%4" or
        // "%zz" is copied as it is. '+' is left unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

RecorderTarget RecorderTarget::Parse(std::string_view target)
{
    RecorderTarget parsed;
    auto question = target.find('?');
    parsed.Path = PercentDecode(target.substr(0, question));
    constexpr std::string_view prefix = "/Device/";
    // When no '/' follows the prefix, find gives npos and substr takes the rest: "/Device/Login"
    // gives "Login", and "/Device/RecordFiles/2403/05/CH01.Index" gives "RecordFiles".
    if (parsed.Path.starts_with(prefix))
        parsed.Operation =
            parsed.Path.substr(prefix.size(), parsed.Path.find('/', prefix.size()) - prefix.size());
    else if (parsed.Path == "/Log.txt")
        parsed.Operation = "Log.txt";
    if (question == std::string_view::npos)
        return parsed;
    auto query = target.substr(question + 1);
    while (!query.empty()) {
        auto pair = query.substr(0, query.find('&'));
        // min keeps remove_prefix inside the view for the last pair, which has no '&' after it.
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            parsed.Query.emplace(PercentDecode(pair), std::string());
        else
            parsed.Query.emplace(PercentDecode(pair.substr(0, equals)),
                                 PercentDecode(pair.substr(equals + 1)));
    }
    return parsed;
}

std::optional<std::string> RecorderTarget::Value(const std::string& name) const
{
    auto found = Query.find(name);
    if (found == Query.end())
        return std::nullopt;
    return found->second;
}

int RecorderTarget::Channel() const
{
    auto text = Value("Channel").value_or("");
    int channel = 0;
    // "3" gives 3. "3x" fails because end stops short, an empty or missing value fails in
    // from_chars, and "0" or a value above MaximumChannels falls out of range; each of these gives
    // 0.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
    if (error != std::errc() || end != text.data() + text.size() || channel < 1 ||
        channel > RecorderFixture::MaximumChannels)
        return 0;
    return channel;
}
