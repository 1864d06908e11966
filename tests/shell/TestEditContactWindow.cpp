#include <app/common/Language.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include "ShownWindows.h"
#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The contact editor on SDL's offscreen driver, with the shipped English texts.

namespace {

class EditContactWindowTest : public ::testing::Test
{
protected:
    EditContactWindowTest()
    {
        Language::Instance()->SetLanguage(Language::English);
        mOwner->SetGeometry({0, 0, 799, 599});
        mOwner->SetVisible(true);
    }

    // Runs the editor; the action runs on the UI thread once it is modal.
    bool ExecWith(const ContactItem* item, bool editing, std::function<void()> action)
    {
        JSignalSlot::Push(std::move(action));
        return mEditor->Exec(item, editing);
    }

    void Confirm() { mEditor->OnConfirmButtonClicked(nullptr); }

    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    std::unique_ptr<JWindow> mOwner = std::make_unique<JWindow>();
    EditContactWindow* mEditor = new EditContactWindow(mOwner.get());
};

ContactItem Full(const char* gender)
{
    ContactItem item;
    item.Name = "Ada Lovelace";
    item.Gender = gender;
    item.CompanyName = "Analytical Engines";
    item.Position = "Programmer";
    item.PhoneNumber = "5550142";
    item.CompanyPhone = "5550100";
    item.CompanyAddress = "12 St James's Square";
    item.Note = "Notes on the engine";
    return item;
}

bool operator==(const ContactItem& a, const ContactItem& b)
{
    return a.Selected == b.Selected && a.Name == b.Name && a.Gender == b.Gender &&
           a.CompanyName == b.CompanyName && a.Position == b.Position && a.PhoneNumber == b.PhoneNumber &&
           a.CompanyPhone == b.CompanyPhone && a.CompanyAddress == b.CompanyAddress && a.Note == b.Note;
}

} // namespace

TEST_F(EditContactWindowTest, OpensWithTheContactAndGivesBackWhatIsConfirmed)
{
    // The English gender list is "Male", "Female".
    ContactItem popupNumber;
    popupNumber.PhoneNumber = "5550199";
    ContactItem expectedFromPopup = popupNumber;
    expectedFromPopup.Name = "Caller";
    expectedFromPopup.Gender = "Male";
    ContactItem unknownGender = Full("Unknown");
    ContactItem checkedContact = Full("Female");
    checkedContact.Selected = true;
    struct Case
    {
        const char* what;
        const ContactItem* item;
        bool editing;
        const char* title;
        std::string typedName;
        ContactItem expected;
    } cases[] = {
        {"an edit", &checkedContact, true, "Edit contact", "", Full("Female")},
        {"a gender not in the list", &unknownGender, true, "Edit contact", "", Full("Unknown")},
        {"a new contact", nullptr, true, "New contact", "Caller",
         [] {
             ContactItem item;
             item.Name = "Caller";
             item.Gender = "Male";
             return item;
         }()},
        {"the call popup's number", &popupNumber, false, "New contact", "Caller", expectedFromPopup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string title;
        const bool accepted = ExecWith(c.item, c.editing, [&] {
            title = mEditor->Title().StdString();
            if (!c.typedName.empty())
                mEditor->NameBox()->SetText(JString(c.typedName));
            Confirm();
        });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(mEditor->Contact() == c.expected);
    }
}

// What the operator entered is never changed behind their back: a gender
// kept in one language's terms shows as the item of the language shown, one
// that no list knows shows as an item of its own, and either is given back
// as it was kept unless the operator picks another.
TEST_F(EditContactWindowTest, AKeptGenderShowsInTheLanguageShownAndStaysUnlessPicked)
{
    struct Case
    {
        const char* what;
        const char* kept;
        int language;
        const char* shown;
        std::vector<std::string> items;
        int picked;
        const char* expected;
    } cases[] = {
        {"saved in Chinese, opened in English",
         "女",
         Language::English,
         "Female",
         {"Male", "Female"},
         -1,
         "女"},
        {"saved in English, opened in Chinese",
         "Female",
         Language::SimplifiedChinese,
         "女",
         {"男", "女"},
         -1,
         "Female"},
        {"saved in English, opened in Traditional Chinese",
         "Male",
         Language::TraditionalChinese,
         "男",
         {"男", "女"},
         -1,
         "Male"},
        {"a gender no list knows",
         "Nonbinary",
         Language::English,
         "Nonbinary",
         {"Male", "Female", "Nonbinary"},
         -1,
         "Nonbinary"},
        {"none kept", "", Language::English, "", {"Male", "Female"}, -1, ""},
        {"another picked", "女", Language::English, "Female", {"Male", "Female"}, 0, "Male"},
        {"another picked over an unknown one",
         "Nonbinary",
         Language::English,
         "Nonbinary",
         {"Male", "Female", "Nonbinary"},
         1,
         "Female"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Language::Instance()->SetLanguage(c.language);
        const ContactItem item = Full(c.kept);
        std::string shown;
        std::vector<std::string> items;
        const bool accepted = ExecWith(&item, true, [&] {
            shown = mEditor->GenderBox()->SelectedText().StdString();
            for (const JString& text : mEditor->GenderBox()->Items())
                items.push_back(text.StdString());
            if (c.picked >= 0)
                mEditor->GenderBox()->SetSelectedIndex(c.picked);
            Confirm();
        });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(items, c.items);
        EXPECT_TRUE(mEditor->Contact() == Full(c.expected)) << mEditor->Contact().Gender.StdString();
    }
}

// Each box holds its own field, both ways: found by its row and its side of
// the editor, it shows its field of the contact opened, and what is typed
// into it comes back as that field alone. A round trip alone would not see
// two boxes swapped both ways.
TEST_F(EditContactWindowTest, EachBoxHoldsItsOwnFieldBothWays)
{
    enum Side
    {
        Left,
        Right,
    };
    struct Box
    {
        int top;
        Side side;
        JString ContactItem::*field;
    };
    const Box boxes[] = {
        {50, Left, &ContactItem::Name},
        {120, Left, &ContactItem::Position},
        {155, Left, &ContactItem::PhoneNumber},
        {85, Right, &ContactItem::CompanyName},
        {120, Right, &ContactItem::CompanyAddress},
        {155, Right, &ContactItem::CompanyPhone},
        {190, Left, &ContactItem::Note},
    };
    const int middle = mEditor->Width() / 2;
    auto at = [&](const Box& wanted) -> JTextBox* {
        for (JObject* child : mEditor->Children()) {
            auto* box = dynamic_cast<JTextBox*>(child);
            if (box && box->Geometry().top == wanted.top &&
                (box->Geometry().left < middle) == (wanted.side == Left))
                return box;
        }
        return nullptr;
    };
    const ContactItem item = Full("Female");
    ContactItem typed;
    typed.Gender = "Male";
    const bool accepted = ExecWith(&item, true, [&] {
        for (const Box& box : boxes) {
            JTextBox* shown = at(box);
            EXPECT_NE(shown, nullptr) << box.top;
            if (!shown)
                continue;
            EXPECT_EQ(shown->Text(), item.*box.field);
            typed.*box.field = JString("typed into ") + (item.*box.field);
            shown->SetText(typed.*box.field);
        }
        mEditor->GenderBox()->SetSelectedIndex(0);
        Confirm();
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(mEditor->Contact() == typed);
}

TEST_F(EditContactWindowTest, AnEmptyNameKeepsTheEditorOpenAndSaysWhy)
{
    ContactItem item = Full("Female");
    bool stillOpen = false;
    std::vector<std::string> tips;
    const bool accepted = ExecWith(&item, true, [&] {
        mEditor->NameBox()->SetText("");
        Confirm();
        // Still modal: a later queued call runs inside its loop.
        JSignalSlot::Push([&] {
            stillOpen = mEditor->Visible(false);
            for (TipWindow* tip : Shown<TipWindow>(mOwner.get()))
                tips.push_back(tip->TextLabel()->Text().StdString());
            // Blanks are a name.
            mEditor->NameBox()->SetText("  ");
            Confirm();
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(tips, std::vector<std::string>{"Enter the contact's name"});
    EXPECT_TRUE(accepted);
    EXPECT_EQ(mEditor->Contact().Name, "  ");
}

TEST_F(EditContactWindowTest, CancelGivesFalse)
{
    ContactItem item = Full("Female");
    auto* cancel = dynamic_cast<JButton*>(mEditor->FindChild("CancelButton"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(ExecWith(&item, true, [&] { cancel->mClicked(cancel); }));
}

// The call popup makes an editor for each number and deletes it; the skin and
// the language keep announcing changes afterwards.
TEST_F(EditContactWindowTest, AnEditorThatIsGoneIsNeverCalled)
{
    auto* gone = new EditContactWindow(mOwner.get());
    delete gone;
    ContactItem item = Full("Female");
    ASSERT_TRUE(ExecWith(&item, true, [&] { Confirm(); }));
    Skin::Instance()->SetBackgroundColor(0xFF3388CC);
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    // The editor that is still there took the new language.
    EXPECT_EQ(mEditor->Title(), "编辑联系人");
    EXPECT_EQ(mEditor->GenderBox()->Items()[1], "女");
    Language::Instance()->SetLanguage(Language::English);
}
