/*
 * Checks that RecordIndexParser::Parse reads binary index files into RecordData items, filtered by
 * channel, QueryParam and a date-time range. Contact names come from the ContactManager singleton,
 * and type names from the loaded language or the names passed in. Reference cases come from
 * expected.json, whose contacts are added once for the whole suite before any test runs. Further
 * tests build index files in memory from the parser's layout constants to check contact lookup
 * across a full file, character counts of the texts, and where ReadText stops.
 */
#include "support/LanguageGuard.h"

#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/device/RecordIndexParser.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The index files in tests/device/data/index and the results they must give
// come from make_index_files.py there, which reads the files itself.

namespace {

std::string ReadBytes(const std::string& path)
{
    // The binary mode keeps bytes as they are. A missing file gives an empty string.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

const nlohmann::json& Expected()
{
    // The reference file is parsed on first use, and every test then shares that one result.
    static const auto expected = nlohmann::json::parse(ReadBytes("tests/device/data/expected.json"));
    return expected;
}

// Texts may hold bytes that are not valid UTF-8, so they are compared as lowercase hex, two digits
// per byte; for example, byte 0xC3 gives "c3".
std::string Hex(const JString& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : text.StdString()) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

RecordQueryDateTime DateTime(const nlohmann::json& fields)
{
    // The JSON array holds year, month, day, hour, minute and second in that order, e.g.
    // [2024,5,3,0,0,0].
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

class RecordIndexParserTest : public testing::Test
{
protected:
    // The contacts stay in the singleton for every later test in this file. A field missing from
    // an entry becomes an empty text.
    static void SetUpTestSuite()
    {
        for (auto& entry : Expected()["contacts"]) {
            ContactItem contact;
            contact.Name = entry.value("Name", "");
            contact.PhoneNumber = entry.value("PhoneNumber", "");
            contact.CompanyName = entry.value("CompanyName", "");
            contact.CompanyPhone = entry.value("CompanyPhone", "");
            ASSERT_TRUE(ContactManager::Instance()->AddContact(contact));
        }
    }
};

} // namespace

TEST_F(RecordIndexParserTest, MatchesTheReferenceReading)
{
    for (auto& query : Expected()["queries"]) {
        SCOPED_TRACE(query.dump().substr(0, 200));
        QueryParam param;
        param.PhoneNumber = query["param"]["PhoneNumber"].get<std::string>();
        param.Notes = query["param"]["Notes"].get<std::string>();
        param.MinTalkTime = query["param"]["MinTalkTime"];
        param.MaxTalkTime = query["param"]["MaxTalkTime"];
        param.RecordType = query["param"]["RecordType"];
        JVector<JString> names;
        for (auto& name : query["type_names"])
            names.Append(name.get<std::string>());
        RecordData data;
        // This placeholder must keep its Type of -1, so the expected items are compared from index
        // 1 on.
        data.Items.emplace_back(); // Parse appends behind what is there.
        std::string file = ReadBytes(query["file"]);

        bool ok = RecordIndexParser::Parse(file, query["channel"], param, DateTime(query["begin"]),
                                           DateTime(query["end"]), names, data);

        ASSERT_EQ(ok, query["ok"].get<bool>());
        // The + 1 accounts for the placeholder added at 384.
        ASSERT_EQ(data.Items.size(), query["count"].get<size_t>() + 1);
        EXPECT_EQ(data.Items[0].Type, -1);
        // Queries without items check only the result and the count.
        if (!query.contains("items"))
            continue;
        for (size_t i = 0; i < query["items"].size(); ++i) {
            auto& want = query["items"][i];
            auto& item = data.Items[i + 1];
            SCOPED_TRACE(want.dump());
            EXPECT_FALSE(item.Selected);
            EXPECT_EQ(item.Index, want["Index"]);
            EXPECT_EQ(item.Channel, want["Channel"]);
            EXPECT_EQ(item.Flag, want["Flag"]);
            EXPECT_EQ(item.Type, want["Type"]);
            EXPECT_EQ(item.TypeName, want["TypeName"].get<std::string>());
            EXPECT_EQ(item.StartTime, want["StartTime"].get<std::string>());
            EXPECT_EQ(item.Duration, want["Duration"].get<std::string>());
            EXPECT_EQ(Hex(item.PhoneNumber), want["PhoneNumber"]);
            EXPECT_EQ(item.ContactName, want["ContactName"].get<std::string>());
            EXPECT_EQ(Hex(item.SecondText), want["SecondText"]);
            EXPECT_EQ(Hex(item.Notes), want["Notes"]);
        }
    }
}

TEST_F(RecordIndexParserTest, KeepsRecordsWithoutALanguage)
{
    // No language loaded: no type has a name.
    const LanguageGuard language;
    // With no language loaded, Parse still keeps the record: Type 1 is reported with an empty name
    // instead of the row being dropped.
    Language::Instance()->Restore({});
    RecordData data;
    ASSERT_TRUE(RecordIndexParser::Parse(ReadBytes("tests/device/data/index/Example.Index"), 0, QueryParam(),
                                         {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data));
    ASSERT_EQ(data.Items.size(), 1u);
    EXPECT_EQ(data.Items[0].Type, 1);
    EXPECT_TRUE(data.Items[0].TypeName.IsEmpty());
    EXPECT_EQ(data.Items[0].StartTime, "2024-05-03 14:07:09");
    EXPECT_EQ(data.Items[0].Duration, "02:05");
    EXPECT_EQ(data.Items[0].ContactName, "Alice");
}

TEST_F(RecordIndexParserTest, NamesTypesFromTheLanguage)
{
    const LanguageGuard language;
    // The same file and range as the test above, but the name now comes from the Simplified
    // Chinese language file.
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    RecordData data;
    ASSERT_TRUE(RecordIndexParser::Parse(ReadBytes("tests/device/data/index/Example.Index"), 0, QueryParam(),
                                         {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data));
    ASSERT_EQ(data.Items.size(), 1u);
    // Type 1 in the Simplified Chinese language file.
    EXPECT_EQ(data.Items[0].TypeName, JString("去电录音"));
}

// Every slot of a full file, 600 numbers each on several slots, half of them
// contacts': each row gets its own number's name.
TEST_F(RecordIndexParserTest, NamesTheNumbersOfAFullFile)
{
    constexpr int Numbers = 600;
    // For example, number(5) gives "13900000005". Contacts are added only for even n, 300 of the
    // 600 numbers.
    auto number = [](int n) { return JString::Format("139%08d", n); };
    for (int n = 0; n < Numbers; n += 2) {
        ContactItem contact;
        contact.Name = JString::Format("Caller %d", n);
        contact.PhoneNumber = number(n);
        ASSERT_TRUE(ContactManager::Instance()->AddContact(contact));
    }
    using Parser = RecordIndexParser;
    // The file holds the header and then every slot, all zeroed. Parse is expected to read all
    // MaxSlots slots from it.
    std::string file(Parser::HeaderSize + Parser::MaxSlots * Parser::SlotSize, '\0');
    std::fill(file.begin(), file.begin() + Parser::RecordCountOffset, '\xFF');
    for (int slot = 0; slot < Parser::MaxSlots; ++slot) {
        char* bytes = file.data() + Parser::HeaderSize + slot * Parser::SlotSize;
        // Every slot lies on 2024-05-03, with hour slot/180, minute slot/3 % 60 and second slot %
        // 60. For example, slot 200 gives 01:06:20.
        const char head[] = {24, 5, 3, char(slot / 180), char(slot / 3 % 60), char(slot % 60)};
        std::copy(std::begin(head), std::end(head), bytes);
        // Bytes behind the number's end are not part of it.
        const std::string text = number(slot * 7 % Numbers).StdString() + '\0' + char('a' + slot % 3);
        std::copy(text.begin(), text.end(), bytes + Parser::PhoneNumberOffset);
    }
    RecordData data;
    ASSERT_TRUE(Parser::Parse(file, 0, QueryParam(), {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data));
    ASSERT_EQ(data.Items.size(), size_t(Parser::MaxSlots));
    for (const RecordItem& item : data.Items) {
        // The number is worked out again from Index. For example, Index 3 gives n = 21, which is
        // odd and has no contact, so its name must be empty.
        const int n = item.Index * 7 % Numbers;
        EXPECT_EQ(item.PhoneNumber, number(n));
        EXPECT_EQ(item.ContactName, n % 2 ? JString() : JString::Format("Caller %d", n)) << item.Index;
    }
}

// The texts count their characters, not their bytes, whether ASCII or not,
// and a full 16-byte number without a NUL is the whole field.
TEST(RecordIndexParser, TextsCountTheirCharacters)
{
    using Parser = RecordIndexParser;
    // Raw bytes for the number and the notes, and the character count each must report.
    struct Case
    {
        std::string phoneNumber;
        std::string notes;
        int phoneCharacters;
        int notesCharacters;
    } cases[] = {
        {"13800000001", "call back", 11, 9},
        {"+86 138 0000 00", "\xe5\x9b\x9e\xe7\x94\xb5\xe8\xaf\x9d", 15, 3}, // 回电话
        {"1234567890123456", "caf\xc3\xa9 order 12", 16, 13},
        {"\xef\xbc\x91\xef\xbc\x92", "", 2, 0}, // two full-width digits
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.notes);
        std::string file(Parser::HeaderSize + Parser::SlotSize, '\0');
        file[0] = 1;
        char* slot = file.data() + Parser::HeaderSize;
        // The head puts the slot at 14:07:09 on the queried day, so it passes the range.
        const char head[] = {24, 5, 3, 14, 7, 9, 1, 0};
        std::copy(std::begin(head), std::end(head), slot);
        std::copy(test.phoneNumber.begin(), test.phoneNumber.end(), slot + Parser::PhoneNumberOffset);
        std::copy(test.notes.begin(), test.notes.end(), slot + Parser::NotesOffset);
        RecordData data;
        ASSERT_TRUE(
            Parser::Parse(file, 0, QueryParam(), {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data));
        ASSERT_EQ(data.Items.size(), 1u);
        EXPECT_EQ(data.Items[0].PhoneNumber.StdString(), test.phoneNumber);
        EXPECT_EQ(data.Items[0].PhoneNumber.Length(), test.phoneCharacters);
        EXPECT_EQ(data.Items[0].Notes.StdString(), test.notes);
        EXPECT_EQ(data.Items[0].Notes.Length(), test.notesCharacters);
        // The second text's bytes stay zero, which must read as an empty text.
        EXPECT_EQ(data.Items[0].SecondText.Length(), 0);
    }
}

TEST(RecordIndexParser, ReadTextStopsAtNulOrFieldEnd)
{
    struct Case
    {
        std::string field;
        std::string text;
    } cases[] = {
        {std::string("abc\0def", 7), "abc"}, {"abcdefg", "abcdefg"}, {std::string("\0abc", 4), ""},
        {"ab\xe4\xb8", "ab\xe4\xb8"},        {"\xc3", "\xc3"},
    };
    for (auto& [field, text] : cases) {
        // Exactly the field's bytes on the heap, so that reading past them is caught.
        std::vector<char> bytes(field.begin(), field.end());
        JString result = RecordIndexParser::ReadText(bytes.data(), int(bytes.size()));
        EXPECT_EQ(result.StdString(), text);
        // Even for cut sequences, the character count must not exceed the byte count.
        EXPECT_LE(result.Count(), result.ByteCount());
    }
}
