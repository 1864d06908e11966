#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/pages/ContactsPage.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/TipWindow.h>

#include "FindNamed.h"
#include "GridClick.h"
#include "support/ChildProcess.h"
#include "support/EmptyPhoneBook.h"
#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"
#include "support/TextFiles.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The contacts page over the program's contacts book, in a window on SDL's
// offscreen driver, with the shipped English texts. Clicks go through the
// grid as the operator's would.

namespace {

class ContactsPageTest : public ::testing::Test
{
protected:
    ContactsPageTest()
    {
        Language::Instance()->SetLanguage(Language::English);
        Empty();
        mWindow->SetGeometry({0, 0, 999, 599});
        mPage = new ContactsPage();
        mPage->SetParent(mWindow.get());
        mPage->SetDock(JDockFill);
        mPage->SetSelected(true);
        mWindow->SetVisible(true);
    }

    ~ContactsPageTest() override
    {
        mWindow.reset();
        std::filesystem::remove_all(Book()->FilePath().StdString() + ".tmp");
        Empty();
    }

    static ContactManager* Book() { return ContactManager::Instance(); }

    static void Empty() { ASSERT_TRUE(EmptyPhoneBook()); }

    // The contacts file's one contact's gender and company, as written:
    // compact, with its members in byte order of their keys.
    static std::string FileFields()
    {
        const std::string text = ReadText(Book()->FilePath().StdString());
        const size_t company = text.find(R"("CompanyName":")");
        const size_t gender = text.find(R"("Gender":")");
        if (company == std::string::npos || gender == std::string::npos)
            return text;
        auto value = [&](size_t at) {
            at = text.find(':', at) + 2;
            return text.substr(at, text.find('"', at) - at);
        };
        return value(gender) + "/" + value(company);
    }

    std::string Cell(int row, int column) const
    {
        mPage->Model().Lock();
        std::string text = mPage->Model().RowData(row, column).ToString().StdString();
        mPage->Model().Unlock();
        return text;
    }

    static void Add(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            ContactItem contact;
            contact.Name = JString(name);
            contact.PhoneNumber = JString("555" + name);
            ASSERT_TRUE(Book()->AddContact(contact));
        }
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        mPage->Model().Lock();
        for (int row = 0; row < mPage->Model().RowCount(); ++row)
            names.push_back(mPage->Model().RowData(row, ContactModel::Name).ToString().StdString());
        mPage->Model().Unlock();
        return names;
    }

    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        mPage->Model().Lock();
        for (int row = 0; row < mPage->Model().RowCount(); ++row)
            checks.push_back(mPage->Model().RowData(row, ContactModel::Check).GetBool());
        mPage->Model().Unlock();
        return checks;
    }

    void Click(int row, int column) { ASSERT_TRUE(ClickGrid(mPage->GridList(), row, column)); }

    // Runs the editor's part of an action once the editor is modal.
    static void WhenModal(std::function<void()> action) { JSignalSlot::Push(std::move(action)); }

    // The tips open on the window, oldest first.
    std::vector<TipWindow*> Tips() const
    {
        std::vector<TipWindow*> tips;
        for (JObject* child : mWindow->Children()) {
            if (auto* tip = dynamic_cast<TipWindow*>(child))
                tips.push_back(tip);
        }
        return tips;
    }

    OffscreenApplication mApplication;
    std::unique_ptr<JWindow> mWindow = std::make_unique<JWindow>();
    ContactsPage* mPage = nullptr;
};

} // namespace

TEST_F(ContactsPageTest, TheCheckColumnAndItsHeaderToggleTheMarks)
{
    Add({"A", "B", "C"});
    mPage->GridList()->UpdateModel();
    Click(1, ContactModel::Check);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    // Another column selects without marking.
    Click(2, ContactModel::PhoneNumber);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    // Some marked: the header marks all; all marked: it clears all.
    Click(-1, ContactModel::Check);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
    Click(-1, ContactModel::Check);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    // Other headers mark nothing.
    Click(-1, ContactModel::Name);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
}

TEST_F(ContactsPageTest, DeleteTakesTheMarkedContactsElseTheSelectedOne)
{
    Add({"A", "B", "C", "D"});
    mPage->GridList()->UpdateModel();
    Click(0, ContactModel::Check);
    Click(2, ContactModel::Check);
    Click(3, ContactModel::Name);
    mPage->DeleteContact(mPage->GridList()->SelectedRow());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "D"}));

    Click(1, ContactModel::Name);
    mPage->DeleteContact(mPage->GridList()->SelectedRow());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(Tips().empty());
    // Nothing marked and nothing selected: nothing goes, and the page says
    // what it needs; the same for Edit.
    mPage->DeleteContact(-1);
    mPage->EditContact(-1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
    std::vector<std::string> texts;
    for (TipWindow* tip : Tips())
        texts.push_back(tip->TextLabel()->Text().StdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Tick or select the contacts to delete first", "Select the contact to edit first"}));
}

TEST_F(ContactsPageTest, AnAddedContactIsInTheContactsFile)
{
    WhenModal([&] {
        EditContactWindow* editor = mPage->Editor();
        EXPECT_EQ(editor->Title(), "New contact");
        editor->NameBox()->SetText("李雷");
        editor->GenderBox()->SetSelectedIndex(1);
        editor->PhoneNumberBox()->SetText("5550142");
        editor->OnConfirmButtonClicked(nullptr);
    });
    mPage->AddContact();
    EXPECT_EQ(Names(), (std::vector<std::string>{"李雷"}));
    EXPECT_EQ(mPage->GridList()->GetMetrics().mRowCount, 1);

    // Read back by another program's JSON reader.
    ChildProcess reader({"python3", "-c",
                         "import json, sys\n"
                         "contacts = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                         "line = ' '.join([str(len(contacts)), contacts[0]['Name'], contacts[0]['Gender'],\n"
                         "                 contacts[0]['PhoneNumber'], repr(contacts[0]['Note'])])\n"
                         "sys.stdout.buffer.write((line + '\\n').encode('utf-8'))\n",
                         Book()->FilePath().StdString()});
    EXPECT_EQ(reader.ReadLine(), "1 李雷 Female 5550142 ''");
}

// The edit button edits the selected contact and no other, with every field
// it did not change kept.
TEST_F(ContactsPageTest, EditChangesTheSelectedContactOnly)
{
    Add({"A", "B", "C"});
    mPage->GridList()->UpdateModel();
    Click(1, ContactModel::Name);
    std::string shown;
    WhenModal([&] {
        shown = mPage->Editor()->NameBox()->Text().StdString();
        mPage->Editor()->NameBox()->SetText("Renamed");
        mPage->Editor()->OnConfirmButtonClicked(nullptr);
    });
    auto* edit = FindNamed<JButton>(mPage, "EditContactButton");
    ASSERT_NE(edit, nullptr);
    edit->mClicked(edit);
    EXPECT_EQ(shown, "B");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Renamed", "C"}));
    Book()->Lock();
    EXPECT_EQ(Book()->ContactAt(1)->PhoneNumber.StdString(), "555B");
    EXPECT_EQ(Book()->ContactAt(2)->PhoneNumber.StdString(), "555C");
    Book()->Unlock();
    EXPECT_TRUE(Tips().empty());
}

TEST_F(ContactsPageTest, AChangeThatCannotBeSavedSaysSoAndChangesNothing)
{
    Add({"A", "B"});
    mPage->GridList()->UpdateModel();
    const std::string saved = ReadText(Book()->FilePath().StdString());
    ASSERT_FALSE(saved.empty());
    // A folder in the place of the file's temporary copy fails every save.
    std::filesystem::create_directories(Book()->FilePath().StdString() + ".tmp/blocker");
    struct Case
    {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"add",
         [&] {
             WhenModal([&] {
                 mPage->Editor()->NameBox()->SetText("C");
                 mPage->Editor()->OnConfirmButtonClicked(nullptr);
             });
             mPage->AddContact();
         }},
        {"edit",
         [&] {
             WhenModal([&] {
                 mPage->Editor()->NameBox()->SetText("Renamed");
                 mPage->Editor()->OnConfirmButtonClicked(nullptr);
             });
             mPage->EditContact(0);
         }},
        {"delete", [&] { mPage->DeleteContact(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TipWindow*> before = Tips();
        c.act();
        // Earlier tips may have closed meanwhile; this action opened one.
        const std::vector<TipWindow*> after = Tips();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(std::count(before.begin(), before.end(), after.back()), 0);
        EXPECT_EQ(after.back()->TextLabel()->Text(), "Unable to save the contacts file");
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(ReadText(Book()->FilePath().StdString()), saved);
    }
}

// A gender chosen in one language is the operator's entry: opened in another
// language it shows as that language's item, in the editor and the list, and
// an edit that does not touch it saves it as it was; one that no list knows
// is kept as it is.
TEST_F(ContactsPageTest, AGenderIsKeptAcrossLanguagesAndShownInTheLanguageShown)
{
    LanguageGuard guard;
    struct Case
    {
        const char* what;
        int savedIn;
        // The item picked in the editor, or the text put in the book.
        int picked;
        const char* text;
        int openedIn;
        const char* shown;
        const char* kept;
    } cases[] = {
        {"saved in Chinese, opened in English", Language::SimplifiedChinese, 1, "", Language::English,
         "Female", "女"},
        {"saved in English, opened in Chinese", Language::English, 1, "", Language::SimplifiedChinese, "女",
         "Female"},
        {"a gender no list knows", Language::English, -1, "Nonbinary", Language::English, "Nonbinary",
         "Nonbinary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        Language::Instance()->SetLanguage(c.savedIn);
        if (c.picked >= 0) {
            WhenModal([&] {
                mPage->Editor()->NameBox()->SetText("Lin");
                mPage->Editor()->GenderBox()->SetSelectedIndex(c.picked);
                mPage->Editor()->OnConfirmButtonClicked(nullptr);
            });
            mPage->AddContact();
        } else {
            ContactItem contact;
            contact.Name = "Lin";
            contact.Gender = c.text;
            ASSERT_TRUE(Book()->AddContact(contact));
        }
        EXPECT_EQ(FileFields(), std::string(c.kept) + "/");

        Language::Instance()->SetLanguage(c.openedIn);
        mPage->GridList()->UpdateModel();
        EXPECT_EQ(Cell(0, ContactModel::Gender), c.shown);
        // The operator types a company and confirms.
        std::string editorShows;
        WhenModal([&] {
            editorShows = mPage->Editor()->GenderBox()->SelectedText().StdString();
            mPage->Editor()->CompanyNameBox()->SetText("Acme");
            mPage->Editor()->OnConfirmButtonClicked(nullptr);
        });
        mPage->EditContact(0);
        EXPECT_EQ(editorShows, c.shown);
        EXPECT_EQ(FileFields(), std::string(c.kept) + "/Acme");
        EXPECT_EQ(Cell(0, ContactModel::Gender), c.shown);
    }
}
