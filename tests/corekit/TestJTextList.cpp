/*
 * Tests JTextList, an ordered list of texts that can hold empty and repeated entries and finds
 * entries by exact text. Copies share storage until one of them changes. Edits behave like a
 * vector's, and an edit at an index outside the list leaves the list as it was.
 */
#include <corekit/JTextList.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the list into std::string values so gtest can compare whole lists and print the
// difference.
std::vector<std::string> Texts(const JTextList& list)
{
    std::vector<std::string> texts;
    for (const JString& text : list)
        texts.push_back(text.StdString());
    return texts;
}

TEST(JTextList, HoldsTheTextsInOrderAndFindsThem)
{
    const JTextList list(JVector<JString>{"a.wav", "", "通道一.wav", "a.wav"});
    EXPECT_EQ(list.Size(), 4);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a.wav", "", "通道一.wav", "a.wav"}));
    // Length counts characters: three ideographs plus ".wav" make 7, where the UTF-8 bytes would
    // be 13.
    EXPECT_EQ(list[2].Length(), 7);
    EXPECT_EQ(list.View(2), "通道一.wav");
    // The first match wins, so "a.wav" at 0 and 3 gives 0; a prefix or a trailing space is no
    // match and gives -1.
    EXPECT_EQ(list.IndexOf(JString("a.wav")), 0);
    EXPECT_EQ(list.IndexOf(JString("")), 1);
    EXPECT_EQ(list.IndexOf(JString("通道一.wav")), 2);
    EXPECT_EQ(list.IndexOf(JString("a.wa")), -1);
    EXPECT_EQ(list.IndexOf(JString("a.wav ")), -1);
    EXPECT_TRUE(JTextList().IsEmpty());
    // An empty list finds nothing, not even the empty text.
    EXPECT_EQ(JTextList().IndexOf(JString("")), -1);
}

// Every change gives the texts a vector would hold after it; a copy made
// before keeps the texts it had, and shares them only until one changes.
TEST(JTextList, ChangesAsAVectorAndCopiesKeepTheirTexts)
{
    // Each case is named for SCOPED_TRACE, applies its change to a fresh list, and gives the texts
    // expected afterwards.
    struct Case
    {
        const char* name;
        std::function<void(JTextList&)> change;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"append", [](JTextList& l) { l.Append(JString("d")); }, {"a", "bb", "ccc", "d"}},
        {"insert first", [](JTextList& l) { l.Insert(0, "x"); }, {"x", "a", "bb", "ccc"}},
        {"insert between", [](JTextList& l) { l.Insert(2, "xy"); }, {"a", "bb", "xy", "ccc"}},
        {"insert at the end", [](JTextList& l) { l.Insert(3, "x"); }, {"a", "bb", "ccc", "x"}},
        {"insert past the end", [](JTextList& l) { l.Insert(4, "x"); }, {"a", "bb", "ccc"}},
        {"insert before the start", [](JTextList& l) { l.Insert(-1, "x"); }, {"a", "bb", "ccc"}},
        {"erase first", [](JTextList& l) { l.Erase(0); }, {"bb", "ccc"}},
        {"erase between", [](JTextList& l) { l.Erase(1); }, {"a", "ccc"}},
        {"erase last", [](JTextList& l) { l.Erase(2); }, {"a", "bb"}},
        {"erase past the end", [](JTextList& l) { l.Erase(3); }, {"a", "bb", "ccc"}},
        {"replace longer", [](JTextList& l) { l.Replace(1, "bbbb"); }, {"a", "bbbb", "ccc"}},
        {"replace shorter", [](JTextList& l) { l.Replace(0, ""); }, {"", "bb", "ccc"}},
        {"replace past the end", [](JTextList& l) { l.Replace(3, "x"); }, {"a", "bb", "ccc"}},
        {"clear", [](JTextList& l) { l.Clear(); }, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new list for each case keeps one case's change out of the next.
        JTextList list(JVector<JString>{"a", "bb", "ccc"});
        const JTextList copy = list;
        EXPECT_TRUE(copy.SharesWith(list));
        test.change(list);
        EXPECT_EQ(Texts(list), test.after);
        EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "bb", "ccc"}));
        // The list equals its untouched copy exactly when the change left the texts as they were,
        // as in the out-of-range cases.
        EXPECT_EQ(list == copy, test.after == Texts(copy));
        // The expected texts in every case are distinct, so each must be found at its own position
        // after the edit.
        for (int index = 0; index < list.Size(); ++index)
            EXPECT_EQ(list.IndexOf(JString(test.after[size_t(index)])), index);
    }
    // Lists are equal by their texts, not by their bytes alone.
    JTextList built;
    built.Reserve(2, 2);
    built.Append(JString("a"));
    built.Append(JString("b"));
    // A list filled by appends has its own storage, yet compares equal to one made from a vector.
    EXPECT_FALSE(built.SharesWith(JTextList(JVector<JString>{"a", "b"})));
    EXPECT_TRUE(built == JTextList(JVector<JString>{"a", "b"}));
    // "a","b" and "ab","" join to the same "ab", so equality must also see where each text ends.
    EXPECT_FALSE(built == JTextList(JVector<JString>{"ab", ""}));
}

} // namespace
