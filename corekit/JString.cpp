#include <corekit/JString.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <regex>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Length of the UTF-8 sequence a byte starts; 0 for bytes that cannot start one.
constexpr unsigned char Utf8CharLenTable[256] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0xA0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // 0xC0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, // 0xE0
};

int GetUtf8CharLen(unsigned char first)
{
    return Utf8CharLenTable[first];
}

// The walk below sees the bytes with their end, so a lead byte whose sequence
// is cut off by the end counts as one code point and never makes it step past
// the bytes.
//
// Long texts are walked a block at a time where a block is well formed: every
// lead byte followed by exactly its continuation bytes, no zero byte and no
// byte 0xF8 to 0xFF. There the sequences that start in the block are exactly
// its bytes that are not continuation bytes, so the block can be counted with
// vector instructions; any other block is walked byte by byte.
constexpr size_t BlockSize = 1024;

#if defined(__x86_64__)
// Number of sequences that start in a block beginning at a sequence boundary,
// or -1 when the block is not well formed.
__attribute__((target("avx2"))) int WellFormedBlockStarts(const unsigned char* block)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i previous = zero;
    __m256i errors = zero;
    __m256i continuations = zero;
    for (size_t i = 0; i < BlockSize; i += sizeof(__m256i)) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + i));
        // Flipping the top bit lets the signed comparisons order the bytes as unsigned.
        const __m256i flipped = _mm256_xor_si256(bytes, _mm256_set1_epi8(char(0x80)));
        const __m256i continuation = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), bytes);
        // The bytes one, two and three places back, reaching into the previous vector.
        const __m256i carried = _mm256_permute2x128_si256(previous, flipped, 0x21);
        const __m256i back1 = _mm256_alignr_epi8(flipped, carried, 15);
        const __m256i back2 = _mm256_alignr_epi8(flipped, carried, 14);
        const __m256i back3 = _mm256_alignr_epi8(flipped, carried, 13);
        const __m256i expected =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi8(back1, _mm256_set1_epi8(0x3F)),
                                            _mm256_cmpgt_epi8(back2, _mm256_set1_epi8(0x5F))),
                            _mm256_cmpgt_epi8(back3, _mm256_set1_epi8(0x6F)));
        // Bytes 0xF8 to 0xFF and zero bytes are the only ones that land below -119 here.
        const __m256i invalid =
            _mm256_cmpgt_epi8(_mm256_set1_epi8(-119), _mm256_add_epi8(flipped, _mm256_set1_epi8(8)));
        errors = _mm256_or_si256(errors, _mm256_or_si256(_mm256_xor_si256(expected, continuation), invalid));
        continuations = _mm256_sub_epi8(continuations, continuation);
        previous = flipped;
    }
    if (!_mm256_testz_si256(errors, errors))
        return -1;
    // Each byte lane holds at most BlockSize / 32 continuations.
    const __m256i sums = _mm256_sad_epu8(continuations, zero);
    const long long total = _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                            _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    return int(BlockSize) - int(total);
}

int BlockStarts(const unsigned char* block)
{
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2 ? WellFormedBlockStarts(block) : -1;
}
#else
int BlockStarts(const unsigned char*)
{
    return -1;
}
#endif

// Continuation bytes that the last sequence of a well-formed block has behind it.
size_t PendingBytes(const unsigned char* blockEnd)
{
    for (int back = 1; back <= 3; ++back) {
        const int length = GetUtf8CharLen(blockEnd[-back]);
        if (length > 0)
            return length > back ? size_t(length - back) : 0;
    }
    return 0;
}

struct Walk
{
    size_t offset;
    int steps;
    bool operator==(const Walk&) const = default;
};

// Eight bytes below 0x80 and none of them zero: eight sequences of one byte.
bool IsAsciiWord(const unsigned char* bytes)
{
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highs = 0x8080808080808080;
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return (word & highs) == 0 && ((word - ones) & ~word & highs) == 0;
}

// Steps from the sequence boundary `offset` over at most `maxSteps` sequences
// while the offset is below `maxOffset`, stopping at the end of the bytes and
// at a byte that cannot start a sequence. The count and both position
// conversions are this walk.
Walk WalkSequences(std::string_view bytes, size_t offset, int maxSteps, size_t maxOffset)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const size_t end = std::min(size, maxOffset);
    int steps = 0;
    while (offset < end && steps < maxSteps) {
        if (end - offset >= BlockSize) {
            const int starts = BlockStarts(data + offset);
            if (starts >= 0 && starts <= maxSteps - steps) {
                steps += starts;
                offset = std::min(size, offset + BlockSize + PendingBytes(data + offset + BlockSize));
                continue;
            }
        }
        const size_t stretchEnd = std::min(end, offset + BlockSize);
        while (offset < stretchEnd && steps < maxSteps) {
            if (stretchEnd - offset >= 8 && maxSteps - steps >= 8 && IsAsciiWord(data + offset)) {
                offset += 8;
                steps += 8;
                continue;
            }
            const int length = GetUtf8CharLen(data[offset]);
            if (length == 0)
                return {offset, steps};
            offset = std::min(size, offset + size_t(length));
            ++steps;
        }
    }
    return {offset, steps};
}

constexpr size_t NoLimit = std::string_view::npos;

int GetUtf32WordCount(std::string_view bytes)
{
    return WalkSequences(bytes, 0, INT_MAX, NoLimit).steps;
}

// Byte offset reached from the boundary `offset` after `steps` sequences.
size_t StepForward(std::string_view bytes, size_t offset, int steps)
{
    return WalkSequences(bytes, offset, steps, NoLimit).offset;
}

size_t ToUtf8Pos(std::string_view bytes, int index)
{
    return index > 0 ? StepForward(bytes, 0, index) : 0;
}

int ToUtf32Pos(std::string_view bytes, size_t byteOffset)
{
    return WalkSequences(bytes, 0, INT_MAX, byteOffset).steps;
}

std::string_view View(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// NOTE: every regular-expression form (Replace, IndexOf, LastIndexOf,
// Statistics, Contains, Find) compiles here and runs std::regex, which recurses
// per character and overflows the stack on long subjects. Callers pass fixed
// patterns over short texts only. An invalid pattern throws std::regex_error.
std::regex Compile(std::string_view pattern)
{
    return std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
}

// The plain form moves every byte once: in place when the text does not
// grow, else, after counting the occurrences, into one buffer of the final
// size (a fresh buffer costs a page fault per page on first touch, so it is
// not grown step by step). It stays linear in the text however many
// occurrences there are. `before` and `after` may view `text` itself.
void ReplaceBytes(std::string& text, std::string_view before, std::string_view after, bool regular_match)
{
    if (regular_match) {
        text = std::regex_replace(text, Compile(before), std::string(after));
        return;
    }
    size_t found = text.find(before);
    if (found == std::string::npos)
        return;
    const auto aliases = [&text](std::string_view part) {
        const std::less<const char*> less;
        return !less(part.data(), text.data()) && less(part.data(), text.data() + text.size());
    };
    if (aliases(before) || aliases(after)) {
        const std::string beforeCopy(before);
        const std::string afterCopy(after);
        ReplaceBytes(text, beforeCopy, afterCopy, false);
        return;
    }
    size_t offset = 0;
    if (after.size() <= before.size()) {
        // Writing never overtakes reading.
        char* out = text.data();
        for (; found != std::string::npos; found = text.find(before, offset)) {
            std::memmove(out, text.data() + offset, found - offset);
            out = std::copy(after.begin(), after.end(), out + (found - offset));
            offset = found + before.size();
        }
        std::memmove(out, text.data() + offset, text.size() - offset);
        text.resize(size_t(out - text.data()) + text.size() - offset);
        return;
    }
    size_t hits = 0;
    for (size_t at = found; at != std::string::npos; at = text.find(before, at + before.size()))
        ++hits;
    std::string result;
    result.reserve(text.size() + hits * (after.size() - before.size()));
    for (; found != std::string::npos; found = text.find(before, offset)) {
        result.append(text, offset, found - offset);
        result.append(after);
        offset = found + before.size();
    }
    result.append(text, offset, std::string::npos);
    text = std::move(result);
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes one code point at `offset` and advances past it. An ill-formed
// sequence yields U+FFFD and advances past its longest valid prefix (at least
// one byte), the usual "maximal subpart" practice.
char32_t DecodeUtf8(std::string_view bytes, size_t& offset)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char first = data[offset++];
    if (first < 0x80)
        return first;
    int length;
    char32_t codePoint;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        codePoint = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        codePoint = first & 0x0F;
        if (first == 0xE0)
            low = 0xA0; // overlong
        else if (first == 0xED)
            high = 0x9F; // surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        codePoint = first & 0x07;
        if (first == 0xF0)
            low = 0x90; // overlong
        else if (first == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return ReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        if (offset >= bytes.size())
            return ReplacementCharacter;
        const unsigned char next = data[offset];
        if (next < low || next > high)
            return ReplacementCharacter;
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++offset;
        low = 0x80;
        high = 0xBF;
    }
    return codePoint;
}

} // namespace

JString::JString(const char* text) : std_string(View(text))
{
    Recount();
}

JString::JString(const std::string& text) : std_string(text)
{
    Recount();
}

JString::JString(std::string&& text) : std_string(std::move(text))
{
    Recount();
}

JString::JString(const void* data, int length)
{
    if (data && length > 0)
        std_string.assign(static_cast<const char*>(data), size_t(length));
    Recount();
}

JString JString::FromAscii(const char* data, int length)
{
    JString text;
    if (!data || length <= 0)
        return text;
    text.std_string.assign(data, size_t(length));
    assert(std::all_of(text.std_string.begin(), text.std_string.end(),
                       [](unsigned char c) { return c > 0 && c < 0x80; }));
    text.mWordCount = length;
    return text;
}

void JString::Recount()
{
    mWordCount = GetUtf32WordCount(std_string);
}

JString& JString::Clear()
{
    std_string.clear();
    mWordCount = 0;
    return *this;
}

// ASCII only: the C locale of the process must not change what a text means.
JString& JString::ToLower()
{
    for (char& c : std_string) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return *this;
}

JString& JString::ToUpper()
{
    for (char& c : std_string) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return *this;
}

JString& JString::Append(char c)
{
    if (c != '\0') {
        std_string += c;
        ++mWordCount;
    }
    return *this;
}

JString& JString::Append(const char* text)
{
    // Counted first: the text may lie in this string's own bytes.
    const std::string_view bytes = View(text);
    mWordCount += GetUtf32WordCount(bytes);
    std_string.append(bytes);
    return *this;
}

JString& JString::Append(const JString& text)
{
    std_string.append(text.std_string);
    mWordCount += text.mWordCount;
    return *this;
}

JString& JString::Insert(int pos, char c)
{
    pos = std::max(std::min(pos, mWordCount), 0);
    std_string.insert(ToUtf8Pos(std_string, pos), 1, c);
    ++mWordCount;
    return *this;
}

JString& JString::Insert(int pos, const char* text)
{
    const std::string_view bytes = View(text);
    pos = std::max(std::min(pos, mWordCount), 0);
    const int added = GetUtf32WordCount(bytes);
    std_string.insert(ToUtf8Pos(std_string, pos), bytes);
    mWordCount += added;
    return *this;
}

JString& JString::Insert(int pos, const JString& text)
{
    pos = std::max(std::min(pos, mWordCount), 0);
    const int added = text.mWordCount;
    std_string.insert(ToUtf8Pos(std_string, pos), text.std_string);
    mWordCount += added;
    return *this;
}

JString& JString::Erase(int pos, int length)
{
    pos = std::max(std::min(pos, mWordCount), 0);
    length = std::min(length, mWordCount - pos);
    if (length <= 0)
        return *this;
    const size_t begin = ToUtf8Pos(std_string, pos);
    const size_t end = StepForward(std_string, begin, length);
    std_string.erase(begin, end - begin);
    mWordCount -= length;
    return *this;
}

size_t JString::ByteOffset(int pos, int fromPos, size_t fromByte) const
{
    pos = std::max(std::min(pos, mWordCount), 0);
    if (fromPos < 0 || fromPos > mWordCount || fromByte > std_string.size() || std::abs(pos - fromPos) > pos)
        return ToUtf8Pos(std_string, pos);
    if (pos >= fromPos)
        return StepForward(std_string, fromByte, pos - fromPos);
    // Back over as many bytes that start a character, then confirmed by the
    // walk forward from there; a text that is not well formed there is walked
    // from the start.
    const auto* data = reinterpret_cast<const unsigned char*>(std_string.data());
    size_t byte = fromByte;
    for (int starts = fromPos - pos; starts > 0 && byte > 0;) {
        --byte;
        if ((data[byte] & 0xC0) != 0x80)
            --starts;
    }
    if (WalkSequences(std_string, byte, fromPos - pos, fromByte) != Walk{fromByte, fromPos - pos})
        return ToUtf8Pos(std_string, pos);
    return byte;
}

JString& JString::InsertAtByte(size_t byteOffset, const JString& text)
{
    std_string.insert(std::min(byteOffset, std_string.size()), text.std_string);
    mWordCount += text.mWordCount;
    return *this;
}

JString& JString::EraseAtByte(size_t byteOffset, int length)
{
    byteOffset = std::min(byteOffset, std_string.size());
    const Walk walk = WalkSequences(std_string, byteOffset, std::max(0, length), NoLimit);
    std_string.erase(byteOffset, walk.offset - byteOffset);
    mWordCount -= walk.steps;
    return *this;
}

JString JString::MidAtByte(size_t byteOffset, int length) const
{
    byteOffset = std::min(byteOffset, std_string.size());
    const Walk walk = WalkSequences(std_string, byteOffset, std::max(0, length), NoLimit);
    JString result;
    result.std_string.assign(std_string, byteOffset, walk.offset - byteOffset);
    result.mWordCount = walk.steps;
    return result;
}

JString& JString::Replace(const char* before, const char* after, bool regular_match)
{
    const std::string_view beforeBytes = View(before);
    if (beforeBytes.empty())
        return *this;
    ReplaceBytes(std_string, beforeBytes, View(after), regular_match);
    Recount();
    return *this;
}

JString& JString::Replace(const JString& before, const JString& after, bool regular_match)
{
    if (before.std_string.empty())
        return *this;
    ReplaceBytes(std_string, before.std_string, after.std_string, regular_match);
    Recount();
    return *this;
}

JString JString::Left(int n) const
{
    return Mid(0, n);
}

JString JString::Mid(int pos, int length) const
{
    pos = std::max(std::min(pos, mWordCount), 0);
    length = std::min(length, mWordCount - pos);
    if (length <= 0)
        return JString();
    const size_t begin = ToUtf8Pos(std_string, pos);
    const size_t end = StepForward(std_string, begin, length);
    JString result;
    result.std_string.assign(std_string, begin, end - begin);
    result.mWordCount = length;
    return result;
}

JVector<JString> JString::Split(const JString& separator, SplitBehavior behavior) const
{
    JVector<JString> pieces;
    if (separator.std_string.empty()) {
        pieces.Append(*this);
        return pieces;
    }
    const std::string_view text = std_string;
    size_t offset = 0;
    while (true) {
        const size_t found = text.find(separator.std_string, offset);
        const std::string_view piece =
            text.substr(offset, found == std::string_view::npos ? std::string_view::npos : found - offset);
        if (!piece.empty() || behavior == KeepEmptyParts)
            pieces.Append(JString(piece.data(), int(piece.size())));
        if (found == std::string_view::npos)
            break;
        offset = found + separator.std_string.size();
    }
    return pieces;
}

int JString::IndexOf(const JString& text, bool regular_match) const
{
    if (regular_match) {
        std::smatch match;
        if (!std::regex_search(std_string, match, Compile(text.std_string)))
            return -1;
        return ToUtf32Pos(std_string, size_t(match.position(0)));
    }
    const size_t found = std_string.find(text.std_string);
    return found == std::string::npos ? -1 : ToUtf32Pos(std_string, found);
}

int JString::LastIndexOf(const JString& text, bool regular_match) const
{
    if (regular_match) {
        const std::regex expression = Compile(text.std_string);
        long last = -1;
        for (std::sregex_iterator it(std_string.begin(), std_string.end(), expression), end; it != end; ++it)
            last = it->position(0);
        return last < 0 ? -1 : ToUtf32Pos(std_string, size_t(last));
    }
    const size_t found = std_string.rfind(text.std_string);
    return found == std::string::npos ? -1 : ToUtf32Pos(std_string, found);
}

int JString::Statistics(const JString& text, bool regular_match) const
{
    int count = 0;
    if (regular_match) {
        const std::regex expression = Compile(text.std_string);
        for (std::sregex_token_iterator it(std_string.begin(), std_string.end(), expression, 0), end;
             it != end; ++it)
            ++count;
        return count;
    }
    if (text.std_string.empty())
        return int(std_string.size()) + 1;
    for (size_t found = std_string.find(text.std_string); found != std::string::npos;
         found = std_string.find(text.std_string, found + 1))
        ++count;
    return count;
}

bool JString::Contains(const JString& text, bool regular_match) const
{
    if (regular_match)
        return std::regex_search(std_string, Compile(text.std_string));
    return std_string.find(text.std_string) != std::string::npos;
}

void JString::Find(const char* regex, const std::function<void(const JVector<JString>&)>& callback) const
{
    if (!regex)
        return;
    const std::regex expression = Compile(regex);
    const auto begin = std_string.begin();
    const auto end = std_string.end();
    JVector<JString> groups;
    size_t offset = 0;
    while (offset <= std_string.size()) {
        std::smatch match;
        const auto flags =
            offset > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
        if (!std::regex_search(begin + long(offset), end, match, expression, flags))
            break;
        groups.Clear();
        for (size_t i = 0; i < match.size(); ++i)
            groups.Append(JString(match[i].str().c_str()));
        callback(groups);
        const size_t matchEnd = size_t(match[0].second - begin);
        offset = match.length(0) == 0 ? matchEnd + 1 : matchEnd;
    }
}

JVector<unsigned short> JString::ToUTF16() const
{
    const std::string_view bytes(std_string.c_str());
    JVector<unsigned short> units;
    units.Reserve(int(bytes.size()));
    size_t offset = 0;
    while (offset < bytes.size()) {
        const char32_t codePoint = DecodeUtf8(bytes, offset);
        if (codePoint >= 0x10000) {
            units.Append((unsigned short)(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.Append((unsigned short)(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            units.Append((unsigned short)codePoint);
        }
    }
    return units;
}

JString JString::FromUTF16(const void* data, int length)
{
    std::string bytes;
    if (data && length > 0) {
        const auto* units = static_cast<const unsigned short*>(data);
        bytes.reserve(size_t(length) * 3);
        for (int i = 0; i < length; ++i) {
            const char32_t unit = units[i];
            char32_t codePoint = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                codePoint = ReplacementCharacter;
            }
            AppendUtf8(bytes, codePoint);
        }
    }
    return JString(std::move(bytes));
}

JString JString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    JString result;
    if (length > 0) {
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(length) + 1]);
        if (buffer && std::vsnprintf(buffer.get(), size_t(length) + 1, format, again) == length)
            result = JString(buffer.get(), length);
    }
    va_end(again);
    return result;
}

// Each form copies its left operand once, into the result.
JString operator+(const JString& left, char right)
{
    JString result(left);
    result.Append(right);
    return result;
}

JString operator+(const JString& left, const char* right)
{
    JString result(left);
    result.Append(right);
    return result;
}

JString operator+(const JString& left, const JString& right)
{
    JString result(left);
    result.Append(right);
    return result;
}

JString operator+(char left, const JString& right)
{
    JString result;
    result.Append(left);
    result.Append(right);
    return result;
}

JString operator+(const char* left, const JString& right)
{
    JString result(left);
    result.Append(right);
    return result;
}

std::ostream& operator<<(std::ostream& stream, const JString& text)
{
    return stream.write(text.Data(), std::streamsize(text.ByteCount()));
}
