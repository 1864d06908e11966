/*
 * Exercises the one shared contact book through its public calls: lookups by the digits of a
 * number, row selection, deletion, editing, the saved JSON text, loading, setting aside unparsable
 * files, and rolling back a save that fails. The fixture rewrites the book file and loads it
 * before each test, so tests share the instance but start from the same state. The tests expect
 * each change made by AddContact, EditContact or DeleteContacts to save the file, and they read
 * rows only between Lock and Unlock. Some tests run their body in a child process, so that
 * permission changes and system call traces stay out of the test runner.
 */
#include <app/common/ContactManager.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/SyscallTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const JString& path)
{
    std::ifstream stream(path.StdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The parent folders are created first so the book can be written before anything else has made
// its folder, and trunc replaces any earlier content whole.
void WriteFile(const JString& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path.StdString()).parent_path());
    std::ofstream(path.StdString(), std::ios::binary | std::ios::trunc) << text;
}

// Sets only the name and the two phone fields, with the company optional; every other field keeps
// its default.
ContactItem Contact(const char* name, const char* phone, const char* company = "",
                    const char* companyPhone = "")
{
    ContactItem contact;
    contact.Name = name;
    contact.PhoneNumber = phone;
    contact.CompanyName = company;
    contact.CompanyPhone = companyPhone;
    return contact;
}

// Every test works on the one instance that Book returns, so state carries over between tests
// except what LoadBook resets.
class ContactManagerTest : public testing::Test
{
protected:
    // Starts every test from a book loaded from `text`, with no file set aside.
    void LoadBook(const std::string& text)
    {
        WriteFile(Book().FilePath(), text);
        ASSERT_TRUE(Book().Load());
        // Rebuilding after the load lets number lookups see the contacts just read.
        Book().RebuildLookup();
        // Copies left by an earlier test would otherwise stay beside the book and spoil the counts
        // that later tests take.
        for (const std::string& name : SetAsideFiles())
            std::filesystem::remove(name);
    }

    // The files beside the book whose names begin with its own and ".bad".
    static std::vector<std::string> SetAsideFiles()
    {
        const std::filesystem::path book = Book().FilePath().StdString();
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(book.parent_path())) {
            // Matching by prefix also finds the numbered copies, such as ".bad.1".
            if (entry.path().filename().string().starts_with(book.filename().string() + ".bad"))
                names.push_back(entry.path().string());
        }
        // Sorting gives the order ".bad", ".bad.1", ".bad.2", which the tests compare against.
        std::sort(names.begin(), names.end());
        return names;
    }

    void AddAll(std::initializer_list<ContactItem> contacts)
    {
        for (auto& contact : contacts)
            ASSERT_TRUE(Book().AddContact(contact));
    }

    std::vector<JString> Names()
    {
        std::vector<JString> names;
        // The lock is held across the whole loop so that Count and ContactAt see one consistent
        // book.
        Book().Lock();
        for (int i = 0; i < Book().Count(); ++i)
            names.push_back(Book().ContactAt(i)->Name);
        Book().Unlock();
        return names;
    }

    static ContactManager& Book() { return *ContactManager::Instance(); }

    void SetUp() override { LoadBook("[]"); }
};

} // namespace

TEST_F(ContactManagerTest, LooksUpNumbersByTheirDigits)
{
    // Alice's number reads 123456 by its digits, and her company number is also Bob's number. The
    // unnamed contact has neither a name nor a company, Eve's number has no digits, and Frank has
    // only a company number.
    AddAll({Contact("Alice", "12-34 56", "Acme", "777"), Contact("Bob", "777"), Contact("Carol", "123456"),
            Contact("", "888", "", "999"), Contact("Eve", "+-()"),
            Contact("Frank", "", "Frankco", "(0)55 44")});
    // An empty name means no match. Only digits count, and all of them must match, so 86123456 and
    // 12345 miss. The number 777 gives Bob. A matched company number gives the company name, a
    // contact with no name and no company is not found, and full-width digits are not read as
    // digits.
    struct Case
    {
        const char* number;
        const char* name;
    } cases[] = {
        {"123456", "Alice"},
        {"+12 (34) 56", "Alice"},
        {"86123456", ""},
        {"12345", ""},
        {"777", "Bob"},
        {"888", ""},
        {"999", ""},
        {"+-()", ""},
        {"", ""},
        {"05544", "Frankco"},
        {"５５", ""},
    };
    // When no name is expected, FindContact must leave the passed contact as it was; the Note
    // marker checks this.
    for (auto& [number, name] : cases) {
        EXPECT_EQ(Book().PhoneNumberName(number), name) << number;
        ContactItem found;
        found.Note = "untouched";
        EXPECT_EQ(Book().FindContact(number, found), *name != 0) << number;
        if (*name == 0) {
            EXPECT_EQ(found.Note, "untouched");
        }
    }
    // All at once, the cases twice over so that they span more than one
    // group of the table reads; every name is replaced.
    std::vector<std::string_view> numbers;
    std::vector<JString> names;
    for (int round = 0; round < 2; ++round) {
        for (auto& [number, name] : cases) {
            numbers.push_back(number);
            names.push_back("stale");
        }
    }
    // Nothing is added to names after this point, so the pointers into it stay valid for the call.
    std::vector<JString*> targets;
    for (auto& name : names)
        targets.push_back(&name);
    Book().AssignPhoneNumberNames(numbers, targets);
    // Taking i modulo the case count maps each entry of the doubled list back to its case.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(names[i], cases[i % std::size(cases)].name) << numbers[i];

    // Punctuation in the query is ignored here too. FindContact fills the whole contact, so it
    // gives Frank's own name even though the lookup by the same number names Frankco.
    ContactItem found;
    ASSERT_TRUE(Book().FindContact("055-44", found));
    EXPECT_EQ(found.Name, "Frank");
    ASSERT_TRUE(Book().FindContact("777", found));
    EXPECT_EQ(found.Name, "Bob");

    // Deleting Alice at row 0 frees her digits, so 123456 now names Carol, and 777 still names
    // Bob.
    ASSERT_TRUE(Book().DeleteContacts({0}));
    EXPECT_EQ(Book().PhoneNumberName("123456"), "Carol");
    EXPECT_EQ(Book().PhoneNumberName("777"), "Bob");
}

TEST_F(ContactManagerTest, TogglesSelection)
{
    AddAll({Contact("A", "1"), Contact("B", "2"), Contact("C", "3")});
    Book().Lock();
    Book().ToggleContactSelected(0);
    Book().ToggleContactSelected(2);
    // Rows -1 and 3 lie outside the three contacts and change nothing.
    Book().ToggleContactSelected(-1);
    Book().ToggleContactSelected(3);
    EXPECT_EQ(Book().SelectedRows(), (JVector<int>{0, 2}));
    // With only some rows selected, toggling all selects every row; the second toggle, with every
    // row selected, clears them all.
    Book().ToggleAllContactsSelected();
    EXPECT_EQ(Book().SelectedRows(), (JVector<int>{0, 1, 2}));
    Book().ToggleAllContactsSelected();
    EXPECT_TRUE(Book().SelectedRows().IsEmpty());
    Book().Unlock();
}

TEST_F(ContactManagerTest, DeletesEachNamedIndexOnce)
{
    // In the first case, {0, 2, 5, 9} removes A, C and F. The indices therefore name rows as they
    // were before the call, not after each removal, and 9 is skipped. An empty list returns false,
    // while a list holding only indices outside the book returns true.
    struct Case
    {
        JVector<int> indices;
        bool result;
        std::vector<JString> left;
    } cases[] = {
        {{0, 2, 5, 9}, true, {"B", "D", "E"}},
        {{1, 1, 1}, true, {"A", "C", "D", "E", "F"}},
        {{-1, 6}, true, {"A", "B", "C", "D", "E", "F"}},
        {{}, false, {"A", "B", "C", "D", "E", "F"}},
    };
    for (auto& [indices, result, left] : cases) {
        // Resetting to an empty book lets each case start from the same six contacts.
        LoadBook("[]");
        AddAll({Contact("A", "1"), Contact("B", "2"), Contact("C", "3"), Contact("D", "4"), Contact("E", "5"),
                Contact("F", "6")});
        EXPECT_EQ(Book().DeleteContacts(indices), result);
        EXPECT_EQ(Names(), left);
    }
}

TEST_F(ContactManagerTest, SavesCompactWithSortedKeys)
{
    // The fields in aggregate order are Selected, Name, Gender, CompanyName, Position,
    // PhoneNumber, CompanyPhone, CompanyAddress and Note, as the checks below show.
    ContactItem contact{true, "张三", "M", "Acme", "Boss", "1", "2", "Street 1", "note"};
    ASSERT_TRUE(Book().AddContact(contact));
    ASSERT_TRUE(Book().AddContact(Contact("Bad \xff\xfe text", "3")));
    // The expected text is one line with no spaces and keys in byte order. It leaves out Selected
    // and writes each of the two bytes that are not valid UTF-8 as U+FFFD.
    EXPECT_EQ(ReadFile(Book().FilePath()),
              R"([{"CompanyAddress":"Street 1","CompanyName":"Acme","CompanyPhone":"2","Gender":"M",)"
              R"("Name":"张三","Note":"note","PhoneNumber":"1","Position":"Boss"},)"
              R"({"CompanyAddress":"","CompanyName":"","CompanyPhone":"","Gender":"",)"
              "\"Name\":\"Bad \uFFFD\uFFFD text\","
              R"("Note":"","PhoneNumber":"3","Position":""}])");
    // No temporary file may remain after a save that succeeds.
    EXPECT_FALSE(std::filesystem::exists(Book().FilePath().StdString() + ".tmp"));

    // Read back, the file gives the same contacts, unselected.
    ASSERT_TRUE(Book().Load());
    Book().Lock();
    ASSERT_EQ(Book().Count(), 2);
    const ContactItem& loaded = *Book().ContactAt(0);
    // Selected was true when the contact was added, but it is not saved, so it loads as false.
    EXPECT_FALSE(loaded.Selected);
    EXPECT_EQ(
        (std::vector<JString>{loaded.Name, loaded.Gender, loaded.CompanyName, loaded.Position,
                              loaded.PhoneNumber, loaded.CompanyPhone, loaded.CompanyAddress, loaded.Note}),
        (std::vector<JString>{contact.Name, contact.Gender, contact.CompanyName, contact.Position,
                              contact.PhoneNumber, contact.CompanyPhone, contact.CompanyAddress,
                              contact.Note}));
    EXPECT_EQ(Book().ContactAt(1)->Name, "Bad \uFFFD\uFFFD text");
    Book().Unlock();
}

TEST_F(ContactManagerTest, LoadsAnyKeyOrder)
{
    // Keys in any order, the unknown key Extra and an empty object all load, and any field that is
    // missing reads as empty.
    LoadBook(R"( [ {"Note":"n","Extra":5,"Name":"A","PhoneNumber":"1"}, {} ] )");
    ASSERT_EQ(Names(), (std::vector<JString>{"A", ""}));
    Book().Lock();
    EXPECT_EQ(Book().ContactAt(0)->Note, "n");
    EXPECT_FALSE(Book().ContactAt(0)->Selected);
    Book().Unlock();
    EXPECT_EQ(Book().PhoneNumberName("1"), "A");
}

TEST_F(ContactManagerTest, EditReplacesEveryField)
{
    AddAll({Contact("A", "1"), Contact("B", "2")});
    ContactItem edited = Contact("C", "3");
    edited.Selected = true;
    // The edit replaces Selected too, so row 1 becomes selected. Indices 2 and -1 lie outside the
    // two rows and are refused.
    ASSERT_TRUE(Book().EditContact(1, edited));
    EXPECT_FALSE(Book().EditContact(2, edited));
    EXPECT_FALSE(Book().EditContact(-1, edited));
    EXPECT_EQ(Names(), (std::vector<JString>{"A", "C"}));
    // B's old number names no one once its row is replaced.
    EXPECT_EQ(Book().PhoneNumberName("2"), "");
    EXPECT_EQ(Book().PhoneNumberName("3"), "C");
    Book().Lock();
    EXPECT_EQ(Book().SelectedRows(), (JVector<int>{1}));
    Book().Unlock();
}

TEST_F(ContactManagerTest, RefusesIllFormedFilesAndSetsThemAside)
{
    // None of these parses as a book: an object instead of an array, a null field, an item that is
    // no object, a field that is no text, trailing text, a cut-off array, an empty file and a
    // trailing comment.
    const std::string bad[] = {
        R"({"Name":"A"})",
        R"([{"Name":"A","Note":null}])",
        R"([{"Name":"A"}, 5])",
        R"([{"Name":1}])",
        R"([{"Name":"A"}] x)",
        "[{\"Name\":\"A\"",
        "",
        "[{\"Name\":\"A\"}] // note",
    };
    for (auto& text : bad) {
        SCOPED_TRACE(text);
        // A good book is loaded first in each round so the failed load can be seen to keep its
        // contacts.
        LoadBook(R"([{"Name":"Kept","PhoneNumber":"1"}])");
        WriteFile(Book().FilePath(), text);
        EXPECT_FALSE(Book().Load());
        EXPECT_EQ(Names(), (std::vector<JString>{"Kept"}));
        // The copy is named as soon as the load fails, but its content is checked only after the
        // next save.
        EXPECT_EQ(Book().SetAsideFile(), Book().FilePath() + ".bad");
        ASSERT_TRUE(Book().AddContact(Contact("New", "2")));
        EXPECT_EQ(ReadFile(Book().FilePath() + ".bad"), text);
        EXPECT_EQ(Names(), (std::vector<JString>{"Kept", "New"}));
        // Set aside once: the next save simply replaces the good file.
        ASSERT_TRUE(Book().AddContact(Contact("Third", "3")));
        EXPECT_EQ(ReadFile(Book().FilePath() + ".bad"), text);
        EXPECT_EQ(SetAsideFiles().size(), 1u);
    }
}

// An unparsable book that cannot be set aside while its folder takes no new
// name stays where it is: a change then fails and leaves it whole, and once
// the folder takes names again the change sets it aside first.
TEST_F(ContactManagerTest, ABookThatCouldNotBeSetAsideIsNeverOverwritten)
{
    if (RanInChild())
        return;
    // The mode change below only blocks anything where permission checks apply, which this call
    // must confirm.
    ASSERT_TRUE(ObeyFilePermissions());
    const std::string text = "[{\"Name\":";
    WriteFile(Book().FilePath(), text);
    const std::filesystem::path folder = std::filesystem::path(Book().FilePath().StdString()).parent_path();
    // Mode 0500 lets the owner read and enter the folder but not create or rename entries in it,
    // so no .bad copy can be made.
    std::filesystem::permissions(folder, std::filesystem::perms(0500));
    EXPECT_FALSE(Book().Load());
    EXPECT_EQ(Book().SetAsideFile(), JString());
    // The change is refused rather than written over the unparsable book.
    EXPECT_FALSE(Book().AddContact(Contact("New", "2")));
    EXPECT_EQ(ReadFile(Book().FilePath()), text);

    // With write permission back, the first change sets the old text aside as .bad. The book it
    // writes holds only this contact, because the earlier add failed.
    std::filesystem::permissions(folder, std::filesystem::perms(0700));
    ASSERT_TRUE(Book().AddContact(Contact("New", "2")));
    EXPECT_EQ(SetAsideFiles(), std::vector<std::string>{Book().FilePath().StdString() + ".bad"});
    EXPECT_EQ(ReadFile(Book().FilePath() + ".bad"), text);
    EXPECT_EQ(Names(), std::vector<JString>{"New"});
}

TEST_F(ContactManagerTest, MissingFileLoadsNothingAndSetsNothingAside)
{
    AddAll({Contact("A", "1")});
    // With the file gone, the load fails but there is nothing to set aside, so the save that
    // follows leaves no .bad file.
    std::filesystem::remove(Book().FilePath().StdString());
    EXPECT_FALSE(Book().Load());
    ASSERT_TRUE(Book().AddContact(Contact("B", "2")));
    EXPECT_TRUE(SetAsideFiles().empty());
}

// Each start with an unparsable book, then a save: no copy overwrites another.
TEST_F(ContactManagerTest, EveryUnparsableFileIsKeptWithItsOwnContent)
{
    const std::string path = Book().FilePath().StdString();
    const std::string texts[] = {"[{\"Name\":", "{\"Name\":\"A\"}", "[1]"};
    // Each round writes a fresh unparsable text, fails to load it and then saves, so each save
    // must set aside a copy of its own.
    for (const std::string& text : texts) {
        WriteFile(Book().FilePath(), text);
        EXPECT_FALSE(Book().Load());
        ASSERT_TRUE(Book().AddContact(Contact("New", "2")));
    }
    // Copies after the first are numbered, and each holds the text of its own round.
    ASSERT_EQ(SetAsideFiles(), (std::vector<std::string>{path + ".bad", path + ".bad.1", path + ".bad.2"}));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(ReadFile(SetAsideFiles()[i].c_str()), texts[i]) << i;
    // SetAsideFile names the latest copy, not the first.
    EXPECT_EQ(Book().SetAsideFile(), JString((path + ".bad.2").c_str()));
}

TEST_F(ContactManagerTest, SaveSyncsTheFileBeforeItReplacesTheBook)
{
    // The parent process checks the child's recorded system calls, and the child only makes one
    // save.
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        EXPECT_TRUE(trace.ReplacedDurably("/Contacts.json"));
        return;
    }
    ASSERT_TRUE(Book().AddContact(Contact("A", "1")));
}

TEST_F(ContactManagerTest, FailedSaveRollsBack)
{
    AddAll({Contact("A", "1"), Contact("B", "2")});
    std::string before = ReadFile(Book().FilePath());
    // The counter is static so that the lambda needs no capture.
    static int changes = 0;
    Book().ContactsChanged.Connect([] { ++changes; }, DirectConnection);
    // A folder in the temporary file's place makes every save fail.
    std::string temporary = Book().FilePath().StdString() + ".tmp";
    // The entry inside keeps the folder from being empty, so it cannot be removed the way an empty
    // folder could.
    std::filesystem::create_directories(temporary + "/blocker");

    EXPECT_FALSE(Book().AddContact(Contact("C", "3")));
    EXPECT_FALSE(Book().EditContact(0, Contact("D", "4")));
    EXPECT_FALSE(Book().DeleteContacts({0, 1}));
    // All three failed changes leave the rows, the lookup, the file and the change count as they
    // were.
    EXPECT_EQ(Names(), (std::vector<JString>{"A", "B"}));
    EXPECT_EQ(Book().PhoneNumberName("1"), "A");
    EXPECT_EQ(Book().PhoneNumberName("3"), "");
    EXPECT_EQ(ReadFile(Book().FilePath()), before);
    EXPECT_EQ(changes, 0);

    // Once the folder is gone, a save succeeds and announces one change.
    std::filesystem::remove_all(temporary);
    ASSERT_TRUE(Book().DeleteContacts({0}));
    EXPECT_EQ(changes, 1);
}
