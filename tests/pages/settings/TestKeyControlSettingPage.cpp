/*
 * Tests KeyControlSettingPage: where its ten group rows are laid out, and how a group's check box
 * gates that group's key box and file combo. Page() looks the page up in the session on every
 * call, so each use reads the live page.
 */
#include "SettingPageSession.h"

#include <app/pages/settings/KeyControlSettingPage.h>
#include <app/pages/settings/SettingComboBox.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JTextBox.h>

namespace {

class KeyControlSettingPageTest : public SettingPageSession
{
protected:
    KeyControlSettingPage* Page() const { return Find<KeyControlSettingPage>(); }
};

// Groups 1 to 5 stand on the left, 6 to 10 on the right, a row each.
TEST_F(KeyControlSettingPageTest, TheGroupsStandInTwoColumns)
{
    BuildPage(ApplierLast);
    struct Place
    {
        int group;
        int left;
        int top;
    };
    // Group indices are zero-based. Index 0 is the first row at (20, 110) and index 4 the fifth at
    // top 230. Index 5 starts the right column at left 370. Each file combo sits 165 to the right
    // of its check box, so at 185 on the left and 535 on the right.
    for (const Place place : {Place{0, 20, 110}, Place{4, 20, 230}, Place{5, 370, 110}, Place{9, 370, 230}}) {
        SCOPED_TRACE(place.group);
        const JRect& box = Page()->SlotWidget(KeyControlSettingPage::GroupCheck(place.group))->Geometry();
        EXPECT_EQ(box.left, place.left);
        EXPECT_EQ(box.top, place.top);
        EXPECT_EQ(Page()->SlotWidget(KeyControlSettingPage::GroupFile(place.group))->Geometry().left,
                  place.left + 165);
    }
}

TEST_F(KeyControlSettingPageTest, ADisabledGroupIsSavedAsItStands)
{
    Recorder& recorder = AddRecorder("A");
    JCheckBox* third = Page()->Check(KeyControlSettingPage::GroupCheck(2));
    JTextBox* keys = Page()->Box(KeyControlSettingPage::GroupKey(2));
    // Checking group index 2 enables its key box and file combo, and unchecking disables both but
    // keeps the typed "12". The save must then send Enable 0 beside Key "12" at StartKey[2].
    third->SetChecked(true);
    EXPECT_TRUE(keys->Enabled());
    EXPECT_TRUE(Page()->Combo(KeyControlSettingPage::GroupFile(2))->Enabled());
    keys->SetText("12");
    third->SetChecked(false);
    EXPECT_FALSE(keys->Enabled());
    EXPECT_FALSE(Page()->Combo(KeyControlSettingPage::GroupFile(2))->Enabled());
    EXPECT_EQ(keys->Text().StdString(), "12");
    ClickSave(Page());
    const nlohmann::json group = recorder.LastBody("SetKeyControlSetting")["StartKey"][2];
    EXPECT_EQ(group["Enable"], 0);
    EXPECT_EQ(group["Key"], "12");
}

} // namespace
