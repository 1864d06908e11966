/*
 * Tests Language against small files written into a fresh working folder for each test. The base
 * file holds words, arrays and window texts. Each other language has an overlay whose Translations
 * replace whole texts and whose Replacements then rewrite pieces of them. SetLanguage loads the
 * texts for a language and announces a switch through Changed, and the lookups then read what it
 * loaded. The last test reads the files shipped with the program instead.
 */
#include <app/common/Language.h>

#include "support/WorkingFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// These are the file names for the three languages; the Simplified Chinese file is the base that
// every overlay turns.
const std::string Base = "简体中文.json";
const std::string Traditional = "繁体中文.json";
const std::string English = "English.json";

// Number and the 7 in List are not texts, so they show how values that are no text read. Longer
// contains Exact's text, so whole-text and piece matching give different results.
const std::string BaseTexts = R"({
    "Words": {"Exact": "X", "Longer": "XZ", "A": "a", "AA": "aa", "AB": "ab", "Number": 5},
    "Arrays": {"List": ["X", "XZ", 7]},
    "MainWindow": {"Text": "X", "Child": {"Text": "XZ"}}
})";

// The counter gives each call a folder of its own, so no test reads files that another left.
std::string FreshFolder()
{
    static int count = 0;
    return MakeTestFolder("language-" + std::to_string(++count));
}

std::vector<std::string> Strings(const JVector<JString>& list)
{
    std::vector<std::string> strings;
    for (auto& text : list)
        strings.push_back(text.StdString());
    return strings;
}

} // namespace

TEST(Language, AnswersDefaultsBeforeAnyLoad)
{
    Language language;
    // CurrentLanguage starts at 3, one past the last language, and an unknown word reads as
    // "default".
    EXPECT_EQ(language.CurrentLanguage, 3);
    EXPECT_EQ(Strings(language.LanguageNames), (std::vector<std::string>{"简体中文", "繁体中文", "English"}));
    EXPECT_EQ(language.TranslateWord("UnableToSaveLogFile"), "default");
    EXPECT_TRUE(language.TranslateArray("RecordType").IsEmpty());
    EXPECT_TRUE(language.Texts().is_null());
}

TEST(Language, BaseLanguageReadsWordsAndArrays)
{
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}, {English, R"({"Translations": {"X": "E"}})"}});
    Language language;
    int changes = 0;
    language.Changed.Connect([&] { ++changes; }, DirectConnection);

    language.SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(language.TranslateWord("Exact"), "X");
    // Ids match exactly, so the lower-case id gives "default". A value that is no text reads as an
    // empty text, and in a list such an item becomes an empty entry.
    EXPECT_EQ(language.TranslateWord("exact"), "default");
    EXPECT_EQ(language.TranslateWord("Number"), "");
    EXPECT_EQ(Strings(language.TranslateArray("List")), (std::vector<std::string>{"X", "XZ", ""}));
    EXPECT_TRUE(language.TranslateArray("Missing").IsEmpty());
    EXPECT_EQ(language.Texts()["MainWindow"]["Text"], "X");

    // The language that is already current is neither reloaded nor announced.
    language.SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(changes, 1);
}

// Holds one overlay file for Traditional Chinese and the words expected from it, keyed by id.
struct OverlayCase
{
    const char* name;
    std::string overlay;
    std::map<std::string, std::string> words;
};

// Lets gtest show a case by its name instead of by its bytes.
void PrintTo(const OverlayCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class LanguageOverlay : public testing::TestWithParam<OverlayCase>
{
};

TEST_P(LanguageOverlay, TurnsBaseTexts)
{
    const auto& param = GetParam();
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}, {Traditional, param.overlay}});
    Language language;
    language.SetLanguage(Language::TraditionalChinese);
    for (auto& [id, text] : param.words)
        EXPECT_EQ(language.TranslateWord(id.c_str()).StdString(), text) << id;
}

// With the Translation X to Y and the Replacements X to Q and Y to V, Exact (X) is first
// translated whole to Y and then replaced to V, while Longer (XZ) has no whole match and becomes
// QZ. With b to c and a to b, the piece a runs first, so A becomes b and then c, and AB becomes
// cc. The replacement a to aa turns AA into aaaa, because replaced text is not searched again.
INSTANTIATE_TEST_SUITE_P(
    Rules, LanguageOverlay,
    testing::Values(
        OverlayCase{"TranslationMatchesWholeTextOnly",
                    R"({"Translations": {"X": "Y"}})",
                    {{"Exact", "Y"}, {"Longer", "XZ"}}},
        OverlayCase{"ReplacementMatchesPieces",
                    R"({"Replacements": {"X": "Y"}})",
                    {{"Exact", "Y"}, {"Longer", "YZ"}}},
        OverlayCase{"ReplacementsSeeTranslatedTexts",
                    R"({"Replacements": {"X": "Q", "Y": "V"}, "Translations": {"X": "Y"}})",
                    {{"Exact", "V"}, {"Longer", "QZ"}}},
        OverlayCase{"ReplacementsRunInByteOrderOfPieces",
                    R"({"Replacements": {"b": "c", "a": "b"}})",
                    {{"A", "c"}, {"AB", "cc"}}},
        OverlayCase{"ReplacementIsNotSearchedAgain", R"({"Replacements": {"a": "aa"}})", {{"AA", "aaaa"}}},
        OverlayCase{"EmptyPieceAndNonTextSkipped",
                    R"({"Replacements": {"": "x", "a": 5, "b": "c"}})",
                    {{"AB", "ac"}}},
        OverlayCase{"NonTextTranslationSkipped",
                    R"({"Translations": {"X": 1, "a": "t"}})",
                    {{"Exact", "X"}, {"A", "t"}}},
        OverlayCase{"StepThatIsNoObjectSkipped",
                    R"({"Translations": ["X"], "Replacements": {"X": "R"}})",
                    {{"Exact", "R"}}},
        OverlayCase{"OverlayThatIsNoObjectGivesBaseTexts", R"(["X"])", {{"Exact", "X"}, {"A", "a"}}},
        OverlayCase{
            "TextAfterZeroByteIgnored", "{\"Translations\": {\"X\": \"Y\"}}\0garbage"s, {{"Exact", "Y"}}},
        OverlayCase{
            "ByteOrderMarkAccepted", "\xEF\xBB\xBF{\"Translations\": {\"X\": \"Y\"}}", {{"Exact", "Y"}}}),
    [](const testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

TEST(Language, OverlayReachesArraysAndWindowTexts)
{
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}, {English, R"({"Translations": {"X": "Y"}})"}});
    Language language;
    language.SetLanguage(Language::English);
    // The 7 in List is no text and stays empty, and XZ has no whole translation, so it stays as it
    // was.
    EXPECT_EQ(Strings(language.TranslateArray("List")), (std::vector<std::string>{"Y", "XZ", ""}));
    EXPECT_EQ(language.Texts()["MainWindow"]["Text"], "Y");
    EXPECT_EQ(language.Texts()["MainWindow"]["Child"]["Text"], "XZ");
}

// Translations and replacements reach every text however deep a file nests
// them, without running out of stack.
TEST(Language, DeeplyNestedFileIsTranslated)
{
    // This builds 20000 levels of arrays around one text. The translation to Y followed by the
    // replacement of Y with Z must give Z at the bottom.
    const int depth = 20000;
    const std::string nested = std::string(depth, '[') + "\"X\"" + std::string(depth, ']');
    WorkingFolder folder(FreshFolder(),
                         {{Base, R"({"Words": {"Exact": "X"}, "Deep": )" + nested + "}"},
                          {English, R"({"Translations": {"X": "Y"}, "Replacements": {"Y": "Z"}})"}});
    Language language;
    language.SetLanguage(Language::English);
    EXPECT_EQ(language.TranslateWord("Exact"), "Z");
    // Follows the first item of each level down until it reaches something that is no array.
    const nlohmann::json* node = &language.Texts()["Deep"];
    for (int level = 0; level < depth && node->is_array(); ++level)
        node = &node->at(0);
    EXPECT_EQ(*node, "Z");
}

TEST(Language, UnreadableFileChangesNothingButIsAnnounced)
{
    const struct
    {
        const char* name;
        std::map<std::string, std::string> files;
    } cases[] = {
        {"no base file", {{English, R"({"Translations": {"X": "Y"}})"}}},
        {"base file not JSON", {{Base, "{\"Words\": {}} trailing"}, {English, "{}"}}},
        {"no overlay file", {{Base, BaseTexts}}},
        {"overlay file not JSON", {{Base, BaseTexts}, {English, "{\"Translations\": "}}},
    };
    // Each case lacks a usable file. CurrentLanguage still takes the new number, but Texts stays
    // null because nothing was loaded before.
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        WorkingFolder folder(FreshFolder(), test.files);
        Language language;
        int changes = 0;
        language.Changed.Connect([&] { ++changes; }, DirectConnection);
        language.SetLanguage(Language::English);
        EXPECT_EQ(language.CurrentLanguage, Language::English);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(language.TranslateWord("Exact"), "default");
        EXPECT_TRUE(language.Texts().is_null());
    }
}

TEST(Language, FailedSwitchKeepsTheTextsItHad)
{
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}});
    Language language;
    language.SetLanguage(Language::SimplifiedChinese);
    // There is no English file here, so the switch loads nothing: the number changes, but the
    // Simplified Chinese texts stay in force.
    language.SetLanguage(Language::English);
    EXPECT_EQ(language.CurrentLanguage, Language::English);
    EXPECT_EQ(language.TranslateWord("Exact"), "X");
}

// Languages are numbered 0 to 2: the last is loaded, a number one past
// either end loads nothing and keeps the texts in force.
TEST(Language, ANumberOutsideTheLanguagesKeepsTheTexts)
{
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}, {English, R"({"Translations": {"X": "E"}})"}});
    Language language;
    language.SetLanguage(Language::English);
    EXPECT_EQ(language.TranslateWord("Exact"), "E");
    for (int outside : {3, -1}) {
        language.SetLanguage(outside);
        EXPECT_EQ(language.TranslateWord("Exact"), "E") << outside;
    }
}

TEST(Language, ReferencesOutliveALanguageSwitch)
{
    WorkingFolder folder(FreshFolder(), {{Base, BaseTexts}, {English, R"({"Translations": {"X": "Y"}})"}});
    Language language;
    language.SetLanguage(Language::SimplifiedChinese);
    // These references are taken before two switches, and the test expects them to stay valid and
    // read the old values afterwards.
    const JString& word = language.TranslateWord("Exact");
    const JVector<JString>& list = language.TranslateArray("List");
    language.SetLanguage(Language::English);
    language.SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(word, "X");
    EXPECT_EQ(list[0], "X");
    EXPECT_EQ(language.TranslateWord("Exact"), "X");
}

// A window child's list in every language, whichever is current: each
// language's overlay turns the base list, a language without its file has
// none, and only texts are items, as a combo box takes them.
TEST(Language, GivesAChildsListInEveryLanguage)
{
    // The 7 in Box is no text and is dropped from every list; Label is a text, not a list.
    const std::string base = R"({"Window": {"Box": ["X", 7, "aX"], "Label": "X"}, "Other": {"Box": ["W"]}})";
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
        // Holds the expected list for each language, in language order; an empty list stands for a
        // language whose file is missing or unreadable.
        std::vector<std::vector<std::string>> lists;
    } cases[] = {
        {"every file",
         {{Base, base},
          {Traditional, R"({"Replacements": {"X": "T"}})"},
          {English, R"({"Translations": {"X": "E", "aX": "Ea"}})"}},
         {{"X", "aX"}, {"T", "aT"}, {"E", "Ea"}}},
        {"no English file", {{Base, base}, {Traditional, "{}"}}, {{"X", "aX"}, {"X", "aX"}, {}}},
        {"an English file not JSON",
         {{Base, base}, {Traditional, "{}"}, {English, "{"}},
         {{"X", "aX"}, {"X", "aX"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder folder(FreshFolder(), c.files);
        // The result must not depend on which language is current, so each case runs under two of
        // them.
        for (int current : {Language::SimplifiedChinese, Language::TraditionalChinese}) {
            Language language;
            language.SetLanguage(current);
            const Language::EveryLanguage& lists = language.ChildListInEveryLanguage("Window", "Box");
            std::vector<std::vector<std::string>> got;
            for (const JVector<JString>& list : lists)
                got.push_back(Strings(list));
            EXPECT_EQ(got, c.lists) << current;
            // A missing child, a child that is not a list and a missing window each give empty
            // lists in every language.
            for (auto [window, child] :
                 {std::pair{"Window", "Missing"}, {"Window", "Label"}, {"Missing", "Box"}}) {
                for (const JVector<JString>& list : language.ChildListInEveryLanguage(window, child))
                    EXPECT_TRUE(list.IsEmpty()) << window << "/" << child;
            }
        }
    }
    // Before any load there is nothing to read.
    Language unloaded;
    for (const JVector<JString>& list : unloaded.ChildListInEveryLanguage("Window", "Box"))
        EXPECT_TRUE(list.IsEmpty());
}

// The files shipped in Resources/Language/, read from the repository root.
TEST(Language, ShippedFilesNameEveryRecordTypeAndClientWord)
{
    // These words must not read as "default" in any shipped file.
    const char* words[] = {"UnableToOpenFirmwareFile", "UnableToReadFirmwareFile", "UnableToSaveLogFile"};
    std::vector<std::vector<std::string>> types;
    for (int index : {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English}) {
        SCOPED_TRACE(index);
        Language language;
        language.SetLanguage(index);
        ASSERT_TRUE(language.Texts().is_object());
        types.push_back(Strings(language.TranslateArray("RecordType")));
        EXPECT_EQ(types.back().size(), 9u);
        EXPECT_EQ(language.TranslateArray("RecordCondition").Size(), 4);
        std::string all;
        for (auto* id : words) {
            EXPECT_NE(language.TranslateWord(id), "default") << id;
            all += language.TranslateWord(id).StdString();
        }
        for (auto& list :
             {language.TranslateArray("RecordType"), language.TranslateArray("RecordCondition")}) {
            for (auto& text : list) {
                EXPECT_FALSE(text.IsEmpty());
                all += text.StdString();
            }
        }
        // Every byte of the English texts must be ASCII, which catches a Chinese text left
        // untranslated.
        if (index == Language::English) {
            for (unsigned char c : all)
                EXPECT_LT(c, 0x80) << "untranslated text in " << all;
        }
    }
    // Each type's Simplified Chinese text must differ from the Traditional and English texts,
    // which catches a list left the same as the base.
    for (size_t type = 0; type < 9 && types.size() == 3; ++type) {
        EXPECT_NE(types[0][type], types[1][type]);
        EXPECT_NE(types[0][type], types[2][type]);
    }
}
