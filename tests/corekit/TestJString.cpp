/*
 * Tests JString, a byte string holding UTF-8 whose positions and Count are in code points, against
 * a case file, hand-written tables and generated long texts. Counting follows one rule checked
 * throughout: a lead byte counts as one code point of the length its high bits announce, without
 * examining the bytes after it. The count stops at a zero byte or a byte that cannot start a
 * sequence, while every byte is kept. Positions out of range clamp, and Recounted checks after
 * each edit that the count carried along matches a fresh count.
 */
#include <corekit/JString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two hex digits make one byte, e.g. "41c3" gives bytes 0x41 and 0xC3; a trailing odd digit is
// dropped.
std::string Bytes(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Reads whitespace-separated hex units, e.g. "61 4e2d" gives {0x61, 0x4E2D}.
std::vector<unsigned short> Units(const std::string& hex)
{
    std::vector<unsigned short> units;
    std::istringstream stream(hex);
    std::string unit;
    while (stream >> unit)
        units.push_back((unsigned short)std::stoi(unit, nullptr, 16));
    return units;
}

JString Text(const std::string& bytes)
{
    // Passing the length keeps embedded zero bytes in the text.
    return JString(bytes.data(), int(bytes.size()));
}

// What a fresh count of the same bytes gives: every operation must leave this.
int Recounted(const JString& text)
{
    // Rebuilding from the bytes counts from scratch, so a count that an edit carried along wrongly
    // would differ.
    return JString(text.StdString()).Count();
}

std::vector<std::vector<std::string>> LoadCases()
{
    // The path is relative to the working directory, which must contain tests/; otherwise nothing
    // loads and the size check below fails.
    std::ifstream file("tests/corekit/data/jstring_cases.txt");
    std::vector<std::vector<std::string>> cases;
    std::string line;
    std::string text;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        // getline drops the empty field after a trailing tab, so it is added back.
        if (line.ends_with('\t'))
            fields.emplace_back();
        // "=" stands for the text of the nearest "count" line above.
        if (fields[0] == "count")
            text = fields[1];
        std::replace(fields.begin() + 1, fields.end(), std::string("="), text);
        cases.push_back(fields);
    }
    return cases;
}

} // namespace

// Answers computed with Python's codecs and code-point string operations
// (tests/corekit/data/make_jstring_cases.py).
TEST(JString, MatchesIndependentlyComputedAnswers)
{
    const auto cases = LoadCases();
    // More than 300 cases must load, so a missing or cut-short file fails instead of passing
    // empty.
    ASSERT_GT(cases.size(), 300u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE("jstring_cases.txt line " + std::to_string(i + 1));
        const std::string& kind = c[0];
        if (kind == "count") {
            const JString text = Text(Bytes(c[1]));
            EXPECT_EQ(text.Count(), std::stoi(c[2]));
            // Each byte takes two hex digits, so the byte count is half the hex length.
            EXPECT_EQ(text.ByteCount(), int(c[1].size() / 2));
        } else if (kind == "utf16") {
            EXPECT_EQ(Text(Bytes(c[1])).ToUTF16().StdVector(), Units(c[2]));
        } else if (kind == "from16") {
            const auto units = Units(c[1]);
            const JString text = JString::FromUTF16(units.data(), int(units.size()));
            EXPECT_EQ(text.StdString(), Bytes(c[2]));
            // Texts built by conversion must also carry a count that matches a recount.
            EXPECT_EQ(text.Count(), Recounted(text));
        } else if (kind == "mid") {
            const JString part = Text(Bytes(c[1])).Mid(std::stoi(c[2]), std::stoi(c[3]));
            EXPECT_EQ(part.StdString(), Bytes(c[4]));
            EXPECT_EQ(part.Count(), Recounted(part));
        } else if (kind == "search") {
            const JString text = Text(Bytes(c[1]));
            const JString needle = Text(Bytes(c[2]));
            EXPECT_EQ(text.IndexOf(needle), std::stoi(c[3]));
            EXPECT_EQ(text.LastIndexOf(needle), std::stoi(c[4]));
            EXPECT_EQ(text.Statistics(needle), std::stoi(c[5]));
            // Contains must agree with whether IndexOf found a match.
            EXPECT_EQ(text.Contains(needle), std::stoi(c[3]) >= 0);
        } else {
            ADD_FAILURE() << "unknown case " << kind;
        }
    }
}

// The count stops at the first byte that cannot start a sequence; the bytes stay.
TEST(JString, CountStopsAtFirstInvalidLeadByte)
{
    struct Case
    {
        std::string bytes;
        int count;
    };
    const Case cases[] = {
        {"ab\x80"
         "cd",
         2},
        {"\x80", 0},
        {"\xC3", 1}, // cut off by the end: one code point, nothing read beyond
        {"a\xF0\x9F", 2},
        {"\xE4\x61\x62z", 2}, // the bytes after a lead byte are not examined
        {"\xC0\xAF", 1},      // overlong lead bytes count as two-byte sequences
        {"a\xF8"
         "bc",
         1},
        {"x\xFF", 1},
        {std::string("ab\0cd", 5), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const JString text = Text(c.bytes);
        EXPECT_EQ(text.Count(), c.count);
        // Length gives the same count.
        EXPECT_EQ(text.Length(), c.count);
        EXPECT_EQ(text.ByteCount(), int(c.bytes.size()));
        // The text is not empty even where the count is 0, as for the lone 0x80: the bytes stay.
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(text.Mid(0, 100).Count(), c.count);
        // The empty needle's last match is at the end, which is the count.
        EXPECT_EQ(text.LastIndexOf(""), c.count);
        EXPECT_EQ(text.Left(c.count + 5).Count(), c.count);
    }
    JString invalid = Text("ab\x80"
                           "cd");
    // Position 10 clamps to the count 2, so "x" goes after "ab", ahead of the invalid byte.
    EXPECT_EQ(invalid.Insert(10, "x").StdString(), "abx\x80"
                                                   "cd");
    EXPECT_EQ(invalid.IndexOf("cd"), 3); // behind the invalid byte: clamps to the count
}

TEST(JString, ConstructionTreatsNullAndNegativeLengthAsEmpty)
{
    const char* null = nullptr;
    // A null pointer or a negative length gives an empty text whose Data is an empty C string, not
    // null.
    const JString cases[] = {JString(null),
                             JString(static_cast<const void*>("abc"), -1),
                             JString(nullptr, 3),
                             JString::FromUTF16(nullptr, 2),
                             JString::FromUTF16(u"ab", -1),
                             JString()};
    for (const auto& text : cases) {
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(text.Count(), 0);
        EXPECT_STREQ(text.Data(), "");
    }
    const JString withZero(static_cast<const void*>("h\0llo"), 5);
    EXPECT_EQ(withZero.ByteCount(), 5);
    // All five bytes are kept, but the count stops at the zero after "h".
    EXPECT_EQ(withZero.Count(), 1);
}

TEST(JString, HelloWithAccent)
{
    const JString text("h\xC3\xA9llo");
    EXPECT_EQ(text.ByteCount(), 6);
    EXPECT_EQ(text.Count(), 5);
    // Mid and Left take code point positions: position 1 spans the two bytes after "h".
    EXPECT_EQ(text.Mid(1, 1), "\xC3\xA9");
    EXPECT_EQ(text.Left(2), "h\xC3\xA9");
}

TEST(JString, PositionsClamp)
{
    struct Case
    {
        const char* name;
        JString (*apply)(JString);
        const char* expected;
    };
    // Negative positions clamp to 0 while the length stays: Erase(-3, 2) removes "ab" and Mid(-3,
    // 2) returns "ab". A negative or zero length erases nothing and takes nothing.
    const Case cases[] = {
        {"insert past end", [](JString s) { return s.Insert(100, "x"); }, "abcdx"},
        {"insert before start", [](JString s) { return s.Insert(-5, "x"); }, "xabcd"},
        {"insert char", [](JString s) { return s.Insert(2, 'x'); }, "abxcd"},
        {"insert string", [](JString s) { return s.Insert(1, JString("\xE4\xB8\xAD")); },
         "a\xE4\xB8\xAD"
         "bcd"},
        {"erase to end", [](JString s) { return s.Erase(1, 100); }, "a"},
        {"erase at end", [](JString s) { return s.Erase(4, 1); }, "abcd"},
        {"erase nothing", [](JString s) { return s.Erase(1, 0); }, "abcd"},
        {"erase negative", [](JString s) { return s.Erase(1, -2); }, "abcd"},
        {"erase from negative", [](JString s) { return s.Erase(-3, 2); }, "cd"},
        {"mid negative length", [](JString s) { return s.Mid(2, -1); }, ""},
        {"mid negative position", [](JString s) { return s.Mid(-3, 2); }, "ab"},
        {"mid past end", [](JString s) { return s.Mid(4, 2); }, ""},
        {"left zero", [](JString s) { return s.Left(0); }, ""},
        {"left negative", [](JString s) { return s.Left(-1); }, ""},
        {"left all", [](JString s) { return s.Left(10); }, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JString result = c.apply(JString("abcd"));
        EXPECT_EQ(result.StdString(), c.expected);
        EXPECT_EQ(result.Count(), Recounted(result));
    }
    JString chinese("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    // Erase changes chinese and returns it: removing code point 1 drops a whole three-byte
    // sequence, leaving a count of 2.
    EXPECT_EQ(chinese.Erase(1, 1).StdString(), "\xE4\xB8\xAD\xE5\xAD\x97");
    EXPECT_EQ(chinese.Count(), 2);
}

TEST(JString, AppendAndConcatenate)
{
    JString text("ab");
    // Appending a zero char, or below a null pointer, adds nothing.
    EXPECT_EQ(text.Append('\0').StdString(), "ab");
    EXPECT_EQ(text.Count(), 2);
    text += 'c';
    text += "\xC3\xA9";
    text += JString("\xF0\x9F\x98\x80");
    text.Append(static_cast<const char*>(nullptr));
    EXPECT_EQ(text.StdString(), "abc\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(text.Count(), 5);

    // Appending or inserting a string's own bytes, with the buffer growing meanwhile.
    JString own(std::string(100, 'x') + "\xE4\xB8\xAD");
    // The appended bytes come from the text's own buffer while it grows: 100 ASCII bytes and one
    // three-byte code point count 101, and each append or insert doubles that to 202, 404, 808,
    // 1616.
    own.Append(own.Data());
    EXPECT_EQ(own.Count(), 202);
    own.Append(own);
    EXPECT_EQ(own.Count(), 404);
    own.Insert(1, own.Data());
    EXPECT_EQ(own.Count(), 808);
    own.Insert(1, own);
    EXPECT_EQ(own.Count(), 1616);
    EXPECT_EQ(own.Count(), Recounted(own));

    const JString ab("ab");
    EXPECT_EQ('x' + ab, "xab");
    EXPECT_EQ(ab + 'x', "abx");
    // A zero char adds nothing in either order of concatenation.
    EXPECT_EQ(ab + '\0', "ab");
    EXPECT_EQ('\0' + ab, "ab");
    EXPECT_EQ(ab + "\xC3\xA9", "ab\xC3\xA9");
    // The two-byte prefix counts once: 1 + 2 = 3.
    EXPECT_EQ(("\xC3\xA9" + ab).Count(), 3);
    EXPECT_EQ((ab + ab).Count(), 4);

    std::ostringstream stream;
    stream << JString(static_cast<const void*>("a\0b"), 3);
    // The stream gets all three bytes, the zero included.
    EXPECT_EQ(stream.str(), std::string("a\0b", 3));
}

TEST(JString, CopyAndMoveCarryTheCount)
{
    JString text("\xE4\xB8\xAD\xE6\x96\x87");
    JString copy = text;
    EXPECT_EQ(copy.Count(), 2);
    JString moved = std::move(copy);
    EXPECT_EQ(moved.Count(), 2);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.IsEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(copy.Count(), 0);
    copy = moved;
    // Assignment copies the count as well.
    EXPECT_EQ(copy.Count(), 2);
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.Count(), 0);
}

TEST(JString, ComparesBytesAsUnsigned)
{
    EXPECT_TRUE("a" < JString("b"));
    EXPECT_FALSE("b" < JString("a"));
    EXPECT_TRUE("b" > JString("a"));
    EXPECT_TRUE("ab" == JString("ab"));
    EXPECT_TRUE("ab" != JString("abc"));
    EXPECT_TRUE(JString("ab") < "abc");
    EXPECT_TRUE(JString("ab") <= JString("ab"));
    // Bytes compare as unsigned, so every byte above 0x7F sorts after the ASCII letters.
    EXPECT_TRUE(JString("z") < JString("\xC3\xA9"));
    EXPECT_TRUE(JString("z") < "\x80");
    EXPECT_TRUE(JString("\xFF") >= "\x80");
    // A null pointer equals the empty text.
    EXPECT_TRUE(JString("") == static_cast<const char*>(nullptr));
}

TEST(JString, CaseMappingIsAsciiOnly)
{
    JString text("Ab\xC3\x89z\xE0\xFF");
    // Only ASCII letters change; bytes above 0x7F keep their values.
    EXPECT_EQ(text.ToUpper().StdString(), "AB\xC3\x89Z\xE0\xFF");
    EXPECT_EQ(text.ToLower().StdString(), "ab\xC3\x89z\xE0\xFF");
    // Count 5: the lone 0xE0 lead counts as one code point and takes the 0xFF with it unexamined.
    EXPECT_EQ(text.Count(), 5);
}

TEST(JString, Replace)
{
    struct Case
    {
        const char* text;
        const char* before;
        const char* after;
        bool regular;
        const char* expected;
    };
    // Plain replacement scans the original left to right and never rescans what it inserted.
    // Replacing "a" with "aa" in "aa" gives "aaaa", and replacing "aa" with "b" in "aaa" gives
    // "ba". An empty or null pattern changes nothing, and a null replacement deletes. In regex
    // mode $1 and $2 insert groups, and an empty match inserts at every position.
    const Case cases[] = {
        {"aa", "a", "aa", false, "aaaa"},
        {"abc", "", "x", false, "abc"},
        {"abc", nullptr, "x", false, "abc"},
        {"abcabc", "bc", "", false, "aa"},
        {"abcabc", "bc", nullptr, false, "aa"},
        {"aaa", "aa", "b", false, "ba"},
        {"aaaa", "aa", "a", false, "aa"},
        {"xaxbx", "x", "", false, "ab"},
        {"abab", "ab", "cd", false, "cdcd"},
        {"abab", "b", "xyz", false, "axyzaxyz"},
        {"\xE4\xB8\xAD-\xE6\x96\x87", "-", "\xE5\xAD\x97", false, "\xE4\xB8\xAD\xE5\xAD\x97\xE6\x96\x87"},
        {"no match", "x", "y", false, "no match"},
        {"a1b22c333", "[0-9]+", "#", true, "a#b#c#"},
        {"john@host", "(\\w+)@(\\w+)", "$2 at $1", true, "host at john"},
        {"abc", "x*", "-", true, "-a-b-c-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.before ? c.before : "null"));
        JString viaText(c.text);
        viaText.Replace(c.before, c.after, c.regular);
        EXPECT_EQ(viaText.StdString(), c.expected);
        EXPECT_EQ(viaText.Count(), Recounted(viaText));
        JString viaString(c.text);
        viaString.Replace(JString(c.before), JString(c.after), c.regular);
        EXPECT_EQ(viaString.StdString(), c.expected);
    }
    JString self("abab");
    // The pattern is the text itself, so the whole text is one match.
    self.Replace(self, JString("x"));
    EXPECT_EQ(self, "x");
    JString grows("ab");
    // The replacement points into the text being edited; "abb" shows it is read as "ab" before the
    // edit.
    grows.Replace("a", grows.Data());
    EXPECT_EQ(grows, "abb");
    JString shrinks("abcabc");
    // Data() + 4 points at "bc", so each "abc" becomes "bc".
    shrinks.Replace("abc", shrinks.Data() + 4);
    EXPECT_EQ(shrinks, "bcbc");
    JString withZero = Text(std::string("a\0b\0", 4));
    // Zero bytes match like any byte; with none left, the count covers all four bytes.
    withZero.Replace(Text(std::string("\0", 1)), JString("-"));
    EXPECT_EQ(withZero, "a-b-");
    EXPECT_EQ(withZero.Count(), 4);
    // An invalid regex throws std::regex_error out of Replace.
    EXPECT_THROW(JString("abc").Replace("(", "x", true), std::regex_error);
}

// The count stops at a zero byte or a byte that starts no sequence, also
// inside a run of ASCII.
TEST(JString, CountStopsAtAZeroOrAnInvalidByte)
{
    struct Case
    {
        std::string bytes;
        int count;
    };
    // The stopping byte sits at different offsets in runs of 8 to 16 ASCII bytes, e.g. a zero at
    // byte 7 gives 7 and 0xFF at byte 9 gives 9.
    const Case cases[] = {
        {std::string("01234567\0abc", 12), 8},
        {std::string("0123456\0"
                     "89abcdef",
                     16),
         7},
        {"012345678\xFF"
         "abcdefgh",
         9},
        {"0123456789abcde\x80", 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.bytes).Count(), c.count) << c.count;
}

TEST(JString, FromAsciiKnowsItsCount)
{
    const JString time = JString::FromAscii("2024-05-03 10:15:02", 19);
    EXPECT_EQ(time.StdString(), "2024-05-03 10:15:02");
    // For ASCII input the count equals the given length, 19.
    EXPECT_EQ(time.Count(), 19);
    // Null with a nonzero length gives an empty text.
    EXPECT_TRUE(JString::FromAscii(nullptr, 3).IsEmpty());
    EXPECT_EQ(JString::FromAscii("abc", 0).Count(), 0);
}

TEST(JString, Split)
{
    struct Case
    {
        const char* text;
        const char* separator;
        JString::SplitBehavior behavior;
        std::vector<JString> expected;
    };
    // An empty separator never splits. An empty text gives one empty piece, except with a nonempty
    // separator and SkipEmptyParts, which gives none.
    const Case cases[] = {
        {",a,", ",", JString::KeepEmptyParts, {"", "a", ""}},
        {",a,", ",", JString::SkipEmptyParts, {"a"}},
        {"a,,b", ",", JString::KeepEmptyParts, {"a", "", "b"}},
        {"", "", JString::KeepEmptyParts, {""}},
        {"", "", JString::SkipEmptyParts, {""}},
        {"a,b", "", JString::SkipEmptyParts, {"a,b"}},
        {"", ",", JString::KeepEmptyParts, {""}},
        {"", ",", JString::SkipEmptyParts, {}},
        {"a::b::", "::", JString::KeepEmptyParts, {"a", "b", ""}},
        {"\xE4\xB8\xAD\xE3\x80\x81\xE6\x96\x87",
         "\xE3\x80\x81",
         JString::KeepEmptyParts,
         {"\xE4\xB8\xAD", "\xE6\x96\x87"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + c.separator);
        const auto pieces = JString(c.text).Split(c.separator, c.behavior);
        EXPECT_EQ(pieces.StdVector(), c.expected);
        for (const auto& piece : pieces)
            EXPECT_EQ(piece.Count(), Recounted(piece));
    }
}

TEST(JString, Search)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool regular;
        int first, last, statistics;
    };
    // Plain matches overlap, so "aa" in "aaaa" counts 3 and the empty pattern matches at all 4
    // positions of "abc". Regex matches do not overlap and count 2. Every position is in code
    // points.
    const Case cases[] = {
        {"abc", "", false, 0, 3, 4},
        {"aaaa", "aa", false, 0, 2, 3},
        {"a\xC3\xA9", "\xC3\xA9", false, 1, 1, 1},
        {"\xC3\xA9\xC3\xA9", "\xC3\xA9", false, 0, 1, 2},
        {"abc", "d", false, -1, -1, 0},
        {"", "", false, 0, 0, 1},
        {"a12b345", "[0-9]+", true, 1, 4, 2},
        {"\xC3\xA9x\xC3\xA9x", "x", true, 1, 3, 2},
        {"aaaa", "aa", true, 0, 2, 2},
        {"abc", "z", true, -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        const JString text(c.text);
        EXPECT_EQ(text.IndexOf(c.pattern, c.regular), c.first);
        EXPECT_EQ(text.LastIndexOf(c.pattern, c.regular), c.last);
        EXPECT_EQ(text.Statistics(c.pattern, c.regular), c.statistics);
        EXPECT_EQ(text.Contains(c.pattern, c.regular), c.first >= 0);
    }
    // An invalid regex throws from IndexOf too.
    EXPECT_THROW((void)JString("abc").IndexOf("[", true), std::regex_error);
}

TEST(JString, FindReportsEveryMatchOnce)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        std::vector<std::vector<JString>> expected;
    };
    // Each match yields the whole match, then its groups, with an unmatched group as empty. x*
    // finds an empty match at every position, including after the x in "axb", and ^a matches only
    // at the start.
    const Case cases[] = {
        {"ab", "x*", {{""}, {""}, {""}}},
        {"axb", "x*", {{""}, {"x"}, {""}, {""}}},
        {"k1=v1;k2=;", "(\\w+)=(\\w+)?", {{"k1=v1", "k1", "v1"}, {"k2=", "k2", ""}}},
        {"", "a", {}},
        {"aaa", "^a", {{"a"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        std::vector<std::vector<JString>> found;
        JString(c.text).Find(c.pattern,
                             [&](const JVector<JString>& groups) { found.push_back(groups.StdVector()); });
        EXPECT_EQ(found, c.expected);
    }
    int calls = 0;
    // A null pattern yields no callback.
    JString("abc").Find(nullptr, [&](const JVector<JString>&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(JString, Format)
{
    EXPECT_EQ(JString::Format("%d", 5), "5");
    EXPECT_TRUE(JString::Format("%s", "").IsEmpty());
    // Count 6: one three-byte code point, '-', "42", '-', 'x'.
    EXPECT_EQ(JString::Format("%s-%d-%s", "\xE4\xB8\xAD", 42, "x").Count(), 6);
    const std::string longText(5000, 'z');
    const JString formatted = JString::Format("<%s|%05d>", longText.c_str(), 7);
    EXPECT_EQ(formatted.StdString(), "<" + longText + "|00007>");
    // 5008 = 5000 + '<' + '|' + five digits + '>'.
    EXPECT_EQ(formatted.Count(), 5008);
}

TEST(JString, Utf16Conversion)
{
    const unsigned short buffer[] = {'a', 0x4E2D, 'b', 'c'};
    // Only the first 2 units are read; 0x4E2D becomes three bytes.
    EXPECT_EQ(JString::FromUTF16(buffer, 2), "a\xE4\xB8\xAD");
    const unsigned short withZero[] = {'a', 0, 'b'};
    // FromUTF16 keeps a zero unit as a byte, giving 3 bytes.
    EXPECT_EQ(JString::FromUTF16(withZero, 3).ByteCount(), 3);
    // ToUTF16 converts up to the terminating zero.
    EXPECT_EQ(Text(std::string("a\0b", 3)).ToUTF16().StdVector(), std::vector<unsigned short>{'a'});
    EXPECT_TRUE(JString().ToUTF16().IsEmpty());
}

namespace {

struct Piece
{
    const char* bytes;
    std::vector<unsigned short> units;
};

// Pieces of one code point each, so a text made of them counts its pieces.
const Piece Pieces[] = {{"a", {0x61}},
                        {"\x7F", {0x7F}},
                        {"\xC2\x80", {0x80}},
                        {"\xC3\xA9", {0xE9}},
                        {"\xDF\xBF", {0x7FF}},
                        {"\xE4\xB8\xAD", {0x4E2D}},
                        {"\xEF\xBF\xBF", {0xFFFF}},
                        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}}};

struct LongText
{
    std::string bytes;
    std::vector<size_t> offsets; // byte offset of every piece, and the end
    std::vector<unsigned short> units;
};

// Several kilobytes of pieces: all of one kind, or (kind -1) chosen at random,
// so that sequences straddle every kind of internal boundary of the walk.
LongText MakeLongText(unsigned seed, int kind, int pieces)
{
    std::mt19937 random(seed);
    LongText text;
    for (int i = 0; i < pieces; ++i) {
        // A fixed kind repeats one piece; kind -1 draws from the seeded generator, so a failing
        // seed reproduces.
        const Piece& piece = Pieces[kind >= 0 ? size_t(kind) : random() % std::size(Pieces)];
        text.offsets.push_back(text.bytes.size());
        text.bytes += piece.bytes;
        text.units.insert(text.units.end(), piece.units.begin(), piece.units.end());
    }
    // Ending with the total length makes offsets[pieces] the end of the text.
    text.offsets.push_back(text.bytes.size());
    return text;
}

} // namespace

TEST(JString, LongTextsFollowTheSameRules)
{
    for (int kind = -1; kind < int(std::size(Pieces)); ++kind) {
        // Random texts run seeds 1 to 20; each fixed kind runs once, with seed 1.
        for (unsigned seed = 1; seed <= (kind < 0 ? 20 : 1); ++seed) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
            // This gives 1300 pieces for seed 1, up to 7000 for seed 20.
            const int pieces = 1000 + int(seed) * 300;
            const LongText long_text = MakeLongText(seed, kind, pieces);
            const JString text(long_text.bytes);
            ASSERT_EQ(text.Count(), pieces);
            EXPECT_EQ(text.ToUTF16().StdVector(), long_text.units);
            // FromUTF16 of the units must reproduce the bytes, surrogate pairs included.
            EXPECT_EQ(JString::FromUTF16(long_text.units.data(), int(long_text.units.size())), text);

            for (int start : {0, 1, 250, 341, 1023, pieces / 2, pieces - 7}) {
                const int length = 700 + start % 13;
                const size_t begin = long_text.offsets[size_t(start)];
                // Lengths are 700 to 712; near the end, min clamps the slice to the last piece, as
                // Mid clamps.
                const size_t end = long_text.offsets[size_t(std::min(start + length, pieces))];
                EXPECT_EQ(text.Mid(start, length).StdString(), long_text.bytes.substr(begin, end - begin));
                JString erased = text;
                erased.Erase(start, length);
                EXPECT_EQ(erased.Count(), Recounted(erased));
                JString marked = text;
                marked.Insert(start, "\x01");
                // The inserted marker byte is found at exactly the code point position where it
                // was inserted.
                EXPECT_EQ(marked.IndexOf("\x01"), start);
                EXPECT_EQ(marked.LastIndexOf("\x01"), start);
            }
            // A four-byte lead cut off by the end still counts as one more code point.
            EXPECT_EQ(JString(long_text.bytes + "\xF0\x9F").Count(), pieces + 1);

            // A byte that cannot start a sequence ends the count wherever it lies;
            // a lead byte followed by bytes that are not continuation bytes still
            // counts as one sequence of its length.
            for (int at : {3, 15, 30, 31, 47, 63, 777, 1023, pieces / 2, pieces - 1}) {
                const size_t offset = long_text.offsets[size_t(at)];
                for (const char* invalid : {"\x80", "\xBF", "\xFF", "\xF8", "\xFE"}) {
                    const JString broken(long_text.bytes.substr(0, offset) + invalid +
                                         long_text.bytes.substr(offset));
                    // The invalid byte stops the count after the at pieces before it.
                    EXPECT_EQ(broken.Count(), at);
                }
                const std::string zero(1, '\0');
                EXPECT_EQ(
                    Text(long_text.bytes.substr(0, offset) + zero + long_text.bytes.substr(offset)).Count(),
                    at);
                for (const char* loose :
                     {"\xC3\x61", "\xE4\x61\x62", "\xE4\xB8\x62", "\xF0\x9F\x98\x61", "\xF0\x61\x62\x63",
                      "\xF7\xBF\xBF\xBF", "\xC0\xAF", "\xC0\x61", "\xE0\xA0\x62", "\xED\xA0\x80"}) {
                    const JString text(long_text.bytes.substr(0, offset) + loose +
                                       long_text.bytes.substr(offset));
                    // A loose sequence counts as one code point of its lead's length, so Mid(at,
                    // 1) returns its bytes exactly and the rest follows unchanged.
                    EXPECT_EQ(text.Count(), pieces + 1);
                    EXPECT_EQ(text.Mid(at, 1), loose);
                    EXPECT_EQ(text.Mid(at + 1, pieces).StdString(), long_text.bytes.substr(offset));
                }
                // Each of these has one continuation byte more than its lead announces; that stray
                // byte cannot start a sequence, so the count stops at at + 1.
                for (const char* extra :
                     {"\xC3\xA9\xA9", "\xC3\x61\x80", "\xC3\xBF\xBF", "\xDF\xBF\xBF", "\xE4\xB8\xAD\xAD",
                      "\xE4\xB8\x61\x80", "\xEF\xBF\xBF\xBF", "\xF0\x9F\x98\x61\x80"}) {
                    const JString text(long_text.bytes.substr(0, offset) + extra +
                                       long_text.bytes.substr(offset));
                    EXPECT_EQ(text.Count(), at + 1);
                }
            }
        }
    }
}

// The edits at a byte offset walked from a nearby character agree with the
// ones at a character position walked from the start, from every hint, also
// in text that is not well formed.
TEST(JString, EditsAtAWalkedByteOffsetAgreeWithPositionalEdits)
{
    const std::string texts[] = {
        "plain ascii text",
        "a\xC3\xA9"
        "b\xE5\xBD\x95"
        "c\xF0\x9F\x98\x80"
        "d",
        // A stray continuation byte, where counting stops.
        "ab\xC3\xA9"
        "\x80"
        "cd",
    };
    const JString typed("\xE5\xBD\x95"
                        "x");
    for (const std::string& bytes : texts) {
        const JString text(bytes);
        // Both positions run to Count() inclusive; in the third text the count is 3, so positions
        // stop before the stray byte.
        for (int pos = 0; pos <= text.Count(); ++pos) {
            for (int from = 0; from <= text.Count(); ++from) {
                SCOPED_TRACE(testing::Message() << bytes << " pos " << pos << " from " << from);
                // fromByte is the byte offset of code point from, the hint where the walk starts,
                // before or after pos.
                const size_t fromByte = text.Left(from).StdString().size();
                const size_t at = text.ByteOffset(pos, from, fromByte);
                EXPECT_EQ(at, text.Left(pos).StdString().size());
                EXPECT_EQ(text.MidAtByte(at, 2), text.Mid(pos, 2));
                EXPECT_EQ(text.MidAtByte(at, 2).Count(), text.Mid(pos, 2).Count());
                JString erased = text;
                JString positional = text;
                // Byte-offset edits must return the same text and leave the same count as the
                // positional ones.
                EXPECT_EQ(erased.EraseAtByte(at, 1), positional.Erase(pos, 1));
                EXPECT_EQ(erased.Count(), positional.Count());
                JString inserted = text;
                positional = text;
                EXPECT_EQ(inserted.InsertAtByte(at, typed), positional.Insert(pos, typed));
                EXPECT_EQ(inserted.Count(), positional.Count());
            }
        }
    }
}
