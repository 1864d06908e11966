/*
 * Lays out one weekday's auto reply widgets and moves an AutoReplyData in and out of them. Show
 * writes an entry into the widgets, Entry reads them back into a fresh entry, and Clear resets
 * them. Every widget is created disabled, and enabling is left to whatever holds the page.
 */
#include <app/pages/settings/AutoReplySettingPage.h>

#include <app/pages/settings/SettingComboBox.h>
#include <app/shell/Skin.h>

#include <app/pages/settings/SettingTimeRange.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JImageButton.h>

namespace {

// Creates a widget of the given type on parent at rect, with the thin border only when bordered is
// set, and always disabled.
template <typename Widget> Widget* MakeControl(JWidget* parent, const JRect& rect, bool bordered)
{
    auto* widget = new Widget(parent);
    widget->SetGeometry(rect);
    if (bordered)
        widget->SetBorder(Skin::ThinBorder);
    widget->SetEnabled(false);
    return widget;
}

} // namespace

AutoReplySettingPage::AutoReplySettingPage(JWidget* parent) : JTabPage(WithTabButton)
{
    SetParent(parent);
    SetBorder({.top = 1});
    TabButton()->SetBorder({.bottom = 2});
    TabButton()->SetAlign(JAlignCenter);
    // The tab button's colours come from the holding control's skin handler, not from the
    // automatic skin pass.
    Skin::SkipAutoApply(TabButton());
    mAllDayBox = MakeControl<JCheckBox>(this, {10, 10, 119, 35}, false);
    mAllDayFile = MakeControl<SettingComboBox>(this, {220, 10, 329, 35}, true);
    for (int slot = 0; slot < SlotCount; ++slot) {
        // Period rows sit below the all-day row at a 31-pixel pitch: slot 0 starts at y 41 and
        // slot 1 at 72.
        const int y = 41 + 31 * slot;
        mSlotBoxes[slot] = MakeControl<JCheckBox>(this, {10, y, 119, y + 25}, false);
        mSlotTimes[slot] = MakeControl<SettingTimeRange>(this, {90, y, 209, y + 24}, true);
        mSlotFiles[slot] = MakeControl<SettingComboBox>(this, {220, y, 329, y + 25}, true);
    }
}

AutoReplySettingPage::~AutoReplySettingPage() = default;

void AutoReplySettingPage::Show(const AutoReplyData& entry, const JTextList& files)
{
    mAllDayBox->SetChecked(entry.AllDayLongReply);
    mAllDayFile->ShowText(files, entry.FileName);
    for (int slot = 0; slot < SlotCount; ++slot) {
        const ReplyTimeSlotData& period = entry.ReplyTimeSlot[slot];
        mSlotBoxes[slot]->SetChecked(period.Enable);
        mSlotFiles[slot]->ShowText(files, period.FileName);
        // Start hour, start minute, end hour, end minute: Entry reads the Range fields back under
        // the same names.
        mSlotTimes[slot]->ShowRange({period.StartHour, period.StartMinute, period.EndHour, period.EndMinute});
    }
}

void AutoReplySettingPage::Clear()
{
    mAllDayBox->SetChecked(false);
    mAllDayFile->ClearAll();
    for (int slot = 0; slot < SlotCount; ++slot) {
        mSlotBoxes[slot]->SetChecked(false);
        mSlotFiles[slot]->ClearAll();
        // A value-initialized Range, so every hour and minute is zero.
        mSlotTimes[slot]->ShowRange({});
    }
}

AutoReplyData AutoReplySettingPage::Entry() const
{
    // Starts from a default entry; the all-day fields and every slot are then taken from the
    // widgets, whether those widgets are enabled or not.
    AutoReplyData entry;
    entry.AllDayLongReply = mAllDayBox->Checked();
    entry.FileName = mAllDayFile->ChosenText();
    for (int slot = 0; slot < SlotCount; ++slot) {
        ReplyTimeSlotData& period = entry.ReplyTimeSlot[slot];
        period.Enable = mSlotBoxes[slot]->Checked();
        period.FileName = mSlotFiles[slot]->ChosenText();
        const SettingTimeRange::Range range = mSlotTimes[slot]->ChosenRange();
        period.StartHour = range.StartHour;
        period.StartMinute = range.StartMinute;
        period.EndHour = range.EndHour;
        period.EndMinute = range.EndMinute;
    }
    return entry;
}
