/*
 * Turns fault text such as "Operation=mode:arg,mode" into a RecorderScript::Rule and builds the
 * outsized or broken bodies that some modes answer with. Split separates the operation from its
 * modes. Parse reads the modes left to right into one reply, and FromFixture does the same for the
 * entry that Faults.json holds for an operation, reading the file on each call. Names,
 * EmptyObjects and LongErrorTexts make bodies of a requested size.
 */
#include "RecorderFaults.h"

#include "RecorderFixture.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace RecorderFaults {

namespace {

constexpr uint64_t DefaultFloodMilliseconds = 10;

bool ReadNumber(const std::string& text, uint64_t& number)
{
    // Decimal digits only, all consumed: "12" reads, while "", "+5", "5x" and values above 2^64-1
    // fail.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<std::string> ReadFile(const std::string& folder, const std::string& name)
{
    // Any name containing "..", even inside a file name such as "a..b", is refused.
    if (name.empty() || name.find("..") != std::string::npos)
        return std::nullopt;
    std::ifstream file(folder + "/" + name, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// "N:BYTES" of the names mode, within what a test would ask of the recorder.
bool NamesArguments(const std::string& argument, uint64_t& bytes, uint64_t& count)
{
    // Most is 64 MiB (67108864), and each name takes at least 6 bytes, so "1000:100" (100000
    // bytes) passes and "20000000:1" (120000000) fails. As count and bytes are each at most 2^26,
    // the product cannot overflow.
    constexpr uint64_t Most = uint64_t(64) << 20;
    const size_t colon = argument.find(':');
    return colon != std::string::npos && ReadNumber(argument.substr(0, colon), count) &&
           ReadNumber(argument.substr(colon + 1), bytes) && count <= Most && bytes <= Most &&
           count * std::max<uint64_t>(bytes, 6) <= Most;
}

// The text repeated to `bytes` bytes, cut before a character it would split.
std::string Repeated(const std::string& unit, size_t bytes)
{
    std::string text;
    // The loop overshoots by less than one unit, hence the extra room.
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    size_t cut = bytes;
    // Backs up over UTF-8 continuation bytes (10xxxxxx) so that the cut lands on a character
    // start. With the Chinese unit of 3-byte characters and bytes 10, byte 10 continues the
    // character that starts at 9, so 9 bytes remain.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

} // namespace

bool Split(const std::string& fault, std::string& operation, std::string& modes)
{
    const size_t equals = fault.find('=');
    // Only the first "=" splits, so "A=b=c" gives operation "A" and modes "b=c"; "=x", "x=" and
    // "x" are refused.
    if (equals == std::string::npos || equals == 0 || equals + 1 == fault.size())
        return false;
    operation = fault.substr(0, equals);
    modes = fault.substr(equals + 1);
    return true;
}

std::optional<RecorderScript::Rule> Parse(const std::string& modes, const std::string& folder,
                                          std::string& error)
{
    RecorderReply replacement;
    bool replaces = false;
    std::chrono::milliseconds delay{0};
    RecorderDelivery delivery;
    std::chrono::milliseconds flood{0};
    size_t start = 0;
    // The last piece ends at modes.size(), after which start passes it and the loop stops. An
    // empty piece, as from "" or a trailing comma, is reported as an unknown mode.
    while (start <= modes.size()) {
        const size_t comma = std::min(modes.find(',', start), modes.size());
        const std::string mode = modes.substr(start, comma - start);
        start = comma + 1;
        const size_t colon = mode.find(':');
        const std::string name = mode.substr(0, colon);
        // Split at the first colon only, so "names:2:8" has name "names" and argument "2:8".
        const std::string argument = colon == std::string::npos ? std::string() : mode.substr(colon + 1);
        uint64_t number = 0;
        const bool numbered = ReadNumber(argument, number);
        uint64_t count = 0;
        // Modes apply left to right: a later mode that replaces the answer overwrites an earlier
        // one, and so does a later delay or delivery mode.
        if (name == "refuse") {
            const std::string text = argument.empty() ? "Refused" : argument;
            replacement = RecorderReply::Refusal({text, text, text});
            replaces = true;
        } else if (name == "longerror" && numbered) {
            replacement = RecorderReply::Refusal(LongErrorTexts(size_t(number)));
            replaces = true;
        } else if (name == "malformed") {
            replacement = RecorderReply::Json("{\"Malformed\":");
            replaces = true;
        } else if (name == "file") {
            auto bytes = ReadFile(folder, argument);
            if (!bytes) {
                error = "no file " + argument + " in " + folder;
                return std::nullopt;
            }
            replacement = RecorderReply::Json(std::move(*bytes));
            replaces = true;
        } else if (name == "names" && NamesArguments(argument, number, count)) {
            replacement = RecorderReply::Json(Names(size_t(count), size_t(number)));
            replaces = true;
        } else if (name == "objects" && numbered) {
            replacement = RecorderReply::Json(EmptyObjects(size_t(number)));
            replaces = true;
        } else if (name == "stall" || name == "drop") {
            replacement = name == "stall" ? RecorderReply::Stalled() : RecorderReply::Dropped();
            replaces = true;
        } else if (name == "delay" && numbered) {
            delay = std::chrono::milliseconds(number);
        } else if ((name == "oversize" || name == "chunked") && numbered) {
            // oversize and chunked share PadTo; whichever comes last decides Chunked.
            delivery.PadTo = number;
            delivery.Chunked = name == "chunked";
        } else if (name == "drip" && numbered && number > 0) {
            delivery.BytesPerSecond = number;
        } else if (name == "flood" && (argument.empty() || (numbered && number > 0))) {
            flood = std::chrono::milliseconds(argument.empty() ? DefaultFloodMilliseconds : number);
        } else {
            error = "not a fault mode: \"" + mode + "\"";
            return std::nullopt;
        }
    }
    // With no replacing mode the default reply is kept, but the delay and delivery still apply to
    // it.
    RecorderReply reply = replaces ? replacement : RecorderReply();
    reply.Delay = delay;
    reply.Delivery = delivery;
    return RecorderScript::Rule{reply, replaces, flood};
}

std::optional<RecorderScript::Rule> FromFixture(const std::string& folder, const std::string& operation)
{
    // A missing or non-object file, or a missing or non-string entry, silently means no rule; only
    // a parse error is reported.
    auto faults = RecorderFixture(folder).Read(FixtureFile);
    if (!faults || !faults->is_object())
        return std::nullopt;
    auto modes = faults->find(operation);
    if (modes == faults->end() || !modes->is_string())
        return std::nullopt;
    std::string error;
    auto rule = Parse(modes->get<std::string>(), folder, error);
    if (!rule)
        std::fprintf(stderr, "TestRecorder: %s, %s: %s\n", FixtureFile, operation.c_str(), error.c_str());
    return rule;
}

std::string Names(size_t count, size_t bytes)
{
    std::string list = R"({"List":[)";
    for (size_t index = 0; index < count; ++index) {
        char number[16];
        std::snprintf(number, sizeof number, "%06zu", index % 1000000);
        list += index == 0 ? "\"" : ",\"";
        // Each name is bytes-6 letters followed by the index as six digits (modulo 1000000), so
        // every name has max(bytes, 6) bytes. Count 2 with bytes 8 gives
        // {"List":["nn000000","nn000001"]}.
        list.append(bytes > 6 ? bytes - 6 : 0, 'n');
        list += number;
        list += '"';
    }
    return list + "]}";
}

std::string EmptyObjects(size_t bytes)
{
    // inner is 12003 bytes: "[", 4000 "{}" joined by 3999 commas, and "]".
    constexpr size_t PerArray = 4000;
    std::string inner = "[{}";
    for (size_t index = 1; index < PerArray; ++index)
        inner += ",{}";
    inner += ']';
    std::string text = "[";
    // The 2 leaves room for a comma and the closing bracket. With bytes 30000, two inner arrays
    // fit (24008 bytes) and a third would not, so "]" and spaces fill up to 30000. Below 12006
    // bytes the result is "[]" padded.
    while (text.size() + inner.size() + 2 <= bytes) {
        text += text.size() == 1 ? "" : ",";
        text += inner;
    }
    text += ']';
    text.resize(std::max(bytes, text.size()), ' ');
    return text;
}

std::vector<std::string> LongErrorTexts(size_t bytes)
{
    return {Repeated("The recorder refused this request. ", bytes),
            Repeated("录音设备拒绝了这个请求。", bytes), Repeated("錄音設備拒絕了這個請求。", bytes)};
}

} // namespace RecorderFaults
