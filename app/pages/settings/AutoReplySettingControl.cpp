/*
 * Builds the weekly auto reply tab control from one page per day, DayCount in all, each created
 * without a parent and handed to AddPage. The control recolours its pages on each skin change and
 * retitles them on each language change. The constructor runs the language step once so that the
 * tabs and boxes have text at once; the colours wait for the first skin signal.
 */
#include <app/pages/settings/AutoReplySettingControl.h>

#include <app/common/Language.h>
#include <app/pages/settings/AutoReplySettingPage.h>
#include <app/shell/Skin.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JImageButton.h>

AutoReplySettingControl::AutoReplySettingControl(JWidget* parent) : JTabControl(parent)
{
    SetBorder(Skin::ThinBorder);
    SetTabBarDock(JDockTop);
    SetTabBarSize({50, 24});
    for (int day = 0; day < DayCount; ++day) {
        mDays[day] = new AutoReplySettingPage(nullptr);
        AddPage(mDays[day]);
    }
    Skin::Instance()->Changed.Connect(this, &AutoReplySettingControl::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &AutoReplySettingControl::OnLanguageChanged);
    OnLanguageChanged();
}

AutoReplySettingControl::~AutoReplySettingControl() = default;

void AutoReplySettingControl::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    SetBorderColor(skin->BorderColor);
    for (AutoReplySettingPage* day : mDays) {
        day->SetBorderColor(skin->BorderColor);
        day->SetTabButtonForeColorNormal(skin->ForeColor);
        day->SetTabButtonForeColorSelected(skin->ForeColor);
        // The page constructor makes the tab buttons skip the skin's automatic pass, so their
        // colours come only from this loop, with the accent colour only on a selected tab's
        // border.
        day->SetTabButtonBorderColorSelected(skin->AccentColor);
    }
}

void AutoReplySettingControl::OnLanguageChanged()
{
    const Language* language = Language::Instance();
    // The seven tabs share the control's width: the days' short names, or
    // their whole names from a language file without the short ones.
    const JVector<JString>& shortWeek = language->TranslateArray("ShortWeek");
    const JVector<JString>& week = shortWeek.IsEmpty() ? language->TranslateArray("Week") : shortWeek;
    const JString& allDay = language->TranslateWord("AllDayLongReply");
    const JString& timeSlot = language->TranslateWord("TimeSlot");
    for (int day = 0; day < DayCount; ++day) {
        // If a language's list is shorter than DayCount, the later tabs get empty text instead of
        // a read past the end of the list.
        mDays[day]->TabButton()->SetText(day < week.Size() ? week[day] : JString());
        mDays[day]->AllDayBox()->SetText(allDay);
        for (int slot = 0; slot < AutoReplySettingPage::SlotCount; ++slot)
            mDays[day]->SlotBox(slot)->SetText(timeSlot + JString::Format("%d", slot + 1));
    }
}
