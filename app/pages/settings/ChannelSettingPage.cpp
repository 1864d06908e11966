/*
 * Shows and edits one channel of a device at a time. A channel selector picks the channel, and
 * every field, the weekly auto reply control included, is either filled from that channel's record
 * or emptied and disabled. Rows are added in two batches around the selector, so the selector is
 * created between the captions and the fields. The read and save jobs store their channel in
 * mJobChannel so that ShowAfterJob redraws that channel, and the test buttons read a live voltage
 * into a box without storing it.
 */
#include <app/pages/settings/ChannelSettingPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/AutoReplySettingControl.h>
#include <app/pages/settings/AutoReplySettingPage.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTimeRangeEditor.h>

namespace {

// Captions, four unit labels and the three test buttons, all created before the selector.
JVector<SettingPageBase::Row> ChannelSelectorRows()
{
    using Page = ChannelSettingPage;
    using Base = SettingPageBase;
    JVector<Base::Row> rows = {
        {.name = "Label1", .rect = {20, 50, 199, 75}},    {.name = "Label2", .rect = {20, 80, 199, 105}},
        {.name = "Label3", .rect = {20, 110, 199, 135}},  {.name = "Label4", .rect = {20, 200, 199, 225}},
        {.name = "Label5", .rect = {20, 230, 199, 255}},  {.name = "Label6", .rect = {20, 260, 199, 285}},
        {.name = "Label7", .rect = {20, 290, 199, 315}},  {.name = "Label8", .rect = {20, 320, 199, 345}},
        {.name = "Label9", .rect = {350, 80, 529, 105}},  {.name = "Label10", .rect = {350, 110, 529, 135}},
        {.name = "Label11", .rect = {550, 80, 729, 105}}, {.name = "Label12", .rect = {550, 110, 729, 135}},
    };
    // Unit labels sit right of the voltage boxes, one per row from y 230 at a 30-pixel pitch, so
    // VoltUnit+3 spans y 320 to 345.
    for (int k = 0; k < 4; ++k)
        rows.Append({.rect = {150, 230 + 30 * k, 179, 255 + 30 * k}, .slot = Page::VoltUnit + k});
    rows.Append({.kind = Base::Button,
                 .name = "TestLostVoltageButton",
                 .rect = {180, 230, 269, 255},
                 .slot = Page::TestLostVoltage});
    rows.Append({.kind = Base::Button,
                 .name = "TestOffHookVoltageButton",
                 .rect = {180, 260, 269, 285},
                 .slot = Page::TestOffHookVoltage});
    rows.Append({.kind = Base::Button,
                 .name = "TestOnHookVoltageButton",
                 .rect = {180, 290, 269, 315},
                 .slot = Page::TestOnHookVoltage});
    return rows;
}

// After the channel selector, in creation order.
JVector<SettingPageBase::Row> ChannelFieldRows()
{
    using Page = ChannelSettingPage;
    using Base = SettingPageBase;
    JVector<Base::Row> rows = {
        {.kind = Base::ComboBox, .rect = {140, 80, 269, 105}, .slot = Page::RecordCondition},
        {.kind = Base::TextBox, .rect = {140, 110, 269, 135}, .slot = Page::ChannelName},
        {.kind = Base::CheckBox,
         .name = "AnnouncementCheckBox",
         .rect = {20, 140, 139, 165},
         .slot = Page::Announcement},
        {.kind = Base::ComboBox,
         .rect = {140, 140, 269, 165},
         .slot = Page::AnnouncementFile,
         .enabledBy = Page::Announcement},
        {.kind = Base::CheckBox,
         .name = "SaveAnnouncementCheckBox",
         .rect = {20, 170, 139, 195},
         .slot = Page::SaveAnnouncement},
        {.kind = Base::CheckBox,
         .name = "LostWarningCheckBox",
         .rect = {140, 170, 269, 195},
         .slot = Page::LostWarning},
    };
    static const char* const VoltageCaptions[] = {"Label5", "Label6", "Label7", "Label8"};
    // Number boxes LostVoltage+k, captioned Label5 to Label8, each on the same row as unit label
    // VoltUnit+k.
    for (int k = 0; k < 4; ++k)
        rows.Append({.kind = Base::NumberBox,
                     .rect = {110, 230 + 30 * k, 149, 255 + 30 * k},
                     .slot = Page::LostVoltage + k,
                     .caption = VoltageCaptions[k]});
    rows.Append({.kind = Base::CheckBox,
                 .name = "AutoReplyCheckBox",
                 .rect = {350, 50, 469, 75},
                 .slot = Page::AutoReplyOn});
    rows.Append({.kind = Base::CheckBox,
                 .name = "SaveAutoReplyCheckBox",
                 .rect = {490, 50, 609, 75},
                 .slot = Page::SaveAutoReply,
                 .enabledBy = Page::AutoReplyOn});
    rows.Append({.kind = Base::NumberBox,
                 .rect = {490, 80, 529, 105},
                 .slot = Page::AutoReplyRingCount,
                 .caption = "Label9",
                 .enabledBy = Page::AutoReplyOn});
    rows.Append({.kind = Base::NumberBox,
                 .rect = {490, 110, 529, 135},
                 .slot = Page::LeaveMessageMaxTime,
                 .caption = "Label10",
                 .enabledBy = Page::AutoReplyOn});
    return rows;
}

} // namespace

ChannelSettingPage::ChannelSettingPage(JWidget* parent)
    : SettingPageBase(parent, "ChannelSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(ChannelSelectorRows());
    ShowsLoginReads({Device::LoginRead::ChannelSettings, Device::LoginRead::PlayBackFiles});
    // Each unit label shows a fixed, untranslated "V".
    for (int k = 0; k < 4; ++k) {
        Label(VoltUnit + k)->SetText("V");
        Label(VoltUnit + k)->SetAlign(JAlignCenter);
    }
    mChannels = new JComboBox(this);
    mChannels->SetGeometry({140, 50, 269, 75});
    mChannels->SetBorder(Skin::ThinBorder);
    Follow(mChannels);
    AddRows(ChannelFieldRows());
    mAutoReply = new AutoReplySettingControl(this);
    mAutoReply->SetGeometry({350, 150, 701, 345});
    // Every day's widgets go to Follow; each period's time and file, and the all-day file, pass
    // their own check box as the second argument.
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day) {
        AutoReplySettingPage* page = mAutoReply->Day(day);
        Follow(page->AllDayBox());
        Follow(page->AllDayFile(), page->AllDayBox());
        for (int slot = 0; slot < AutoReplySettingPage::SlotCount; ++slot) {
            Follow(page->SlotBox(slot));
            Follow(page->SlotTime(slot), page->SlotBox(slot));
            Follow(page->SlotFile(slot), page->SlotBox(slot));
        }
    }
    mChannels->mSelectedIndexChanged.Connect(this,
                                             &ChannelSettingPage::OnChannelsComboBoxSelectedIndexChanged);
    // One handler serves all three test buttons and tells them apart by comparing each with
    // ButtonAt.
    for (int slot : {TestLostVoltage, TestOffHookVoltage, TestOnHookVoltage})
        ButtonAt(slot)->mClicked.Connect(this, &ChannelSettingPage::OnTestButtonClicked);
    Language::Instance()->Changed.Connect(this, &ChannelSettingPage::OnLanguageChanged);
    // The selector has its MaxChannels lines before any language is loaded.
    OnLanguageChanged();
}

ChannelSettingPage::~ChannelSettingPage() = default;

void ChannelSettingPage::OnLanguageChanged()
{
    const Language* language = Language::Instance();
    JVector<JString> names;
    // Lines read as the translated Channel word, then "-1" up to "-" and MaxChannels, so they
    // count from 1 while the indices count from 0.
    for (int channel = 1; channel <= MaxChannels; ++channel)
        names.Append(language->TranslateWord("Channel") + "-" + Decimal(channel));
    mChannels->SetItems(names);
    mChannels->Repaint();
    // Record conditions are a list from the language, and their indices are what Fill shows and
    // SaveJob sends.
    Combo(RecordCondition)->ShowItems(language->TranslateArray("RecordCondition"));
}

void ChannelSettingPage::Fill(Device& device)
{
    // Fill always shows channel 0. Changing the selection reaches UpdateChannelSetting through the
    // index-changed handler; when 0 is already selected, UpdateChannelSetting is called directly.
    if (mChannels->SelectedIndex() != 0)
        mChannels->SetSelectedIndex(0);
    else
        UpdateChannelSetting(&device, 0);
}

void ChannelSettingPage::Clear()
{
    // The mirror of Fill with index -1: a selector that is already empty gets the direct call, and
    // otherwise clearing the selection reaches UpdateChannelSetting through the handler.
    if (mChannels->SelectedIndex() < 0)
        UpdateChannelSetting(CurrentDevice().get(), -1);
    else
        mChannels->SetSelectedIndex(-1);
}

void ChannelSettingPage::OnChannelsComboBoxSelectedIndexChanged(int index)
{
    UpdateChannelSetting(CurrentDevice().get(), index);
}

void ChannelSettingPage::SelectChannel(int channel)
{
    // Channels out of range are ignored; OnLanguageChanged gives the selector MaxChannels items.
    if (channel >= 0 && channel < mChannels->Items().Size())
        mChannels->SetSelectedIndex(channel);
}

void ChannelSettingPage::UpdateChannelSetting(Device* device, int channel)
{
    // Resets the colour a test reading gave the voltage boxes, whichever branch follows.
    for (int slot : {LostVoltage, OffHookVoltage, OnHookVoltage})
        Box(slot)->SetForeColor(Skin::Instance()->ForeColor);
    // Fields are shown only for a real channel of the page's current device while online; a device
    // that is no longer current, or index -1, leads to the emptying branch.
    const bool shown = channel >= 0 && device && device == CurrentDevice().get() && Online();
    if (!shown) {
        Combo(RecordCondition)->ShowNone();
        for (int slot : {ChannelName, AutoReplyRingCount, LeaveMessageMaxTime, LostVoltage, OffHookVoltage,
                         OnHookVoltage, RingVoltage})
            Box(slot)->SetText(JString());
        for (int slot : {Announcement, SaveAnnouncement, LostWarning, AutoReplyOn, SaveAutoReply})
            Check(slot)->SetChecked(false);
        Combo(AnnouncementFile)->ClearAll();
        for (int day = 0; day < AutoReplySettingControl::DayCount; ++day)
            mAutoReply->Day(day)->Clear();
        // Emptied fields are also disabled, and they stay so until a record is shown.
        EnableControls(false);
        return;
    }
    // Local values of the channel's record and play-back file list, taken once for all the boxes
    // below.
    const ChannelSettingData record = device->ChannelSettingCopy(channel);
    // One list for every file box.
    const JTextList files(device->PlayBackFilesCopy());
    // RecordCondition is an index into the language's list, while the announcement file is matched
    // by its name among files.
    Combo(RecordCondition)->ShowIndex(record.RecordCondition);
    Box(ChannelName)->SetText(record.ChannelName);
    Check(Announcement)->SetChecked(record.EnableAnnouncement);
    Combo(AnnouncementFile)->ShowText(files, record.AnnouncementFileName);
    Check(SaveAnnouncement)->SetChecked(record.SaveAnnouncementToRecord);
    Check(LostWarning)->SetChecked(record.EnableLostWarning);
    Check(AutoReplyOn)->SetChecked(record.EnableAutoReply);
    Check(SaveAutoReply)->SetChecked(record.SaveAutoReplyToRecord);
    Box(AutoReplyRingCount)->SetText(Decimal(record.AutoReplyRingCount));
    Box(LeaveMessageMaxTime)->SetText(Decimal(record.LeaveMessageMaxTime));
    Box(LostVoltage)->SetText(Decimal(record.LostVoltage));
    Box(OffHookVoltage)->SetText(Decimal(record.OffHookVoltage));
    Box(OnHookVoltage)->SetText(Decimal(record.OnHookVoltage));
    Box(RingVoltage)->SetText(Decimal(record.RingVoltage));
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day)
        mAutoReply->Day(day)->Show(record.AutoReply[day], files);
    EnableControls(true);
}

void ChannelSettingPage::OnTestButtonClicked(JButton* button)
{
    int target = -1;
    if (button == ButtonAt(TestLostVoltage))
        target = LostVoltage;
    else if (button == ButtonAt(TestOffHookVoltage))
        target = OffHookVoltage;
    else if (button == ButtonAt(TestOnHookVoltage))
        target = OnHookVoltage;
    const int channel = mChannels->SelectedIndex();
    // Nothing is read for an unknown button, an offline device or an empty selection.
    if (target < 0 || !Online() || channel < 0)
        return;
    const std::optional<int> voltage =
        ReadNumber([channel](Device& device, int& value) { return device.GetChannelVoltageImpl(channel, value); });
    // A failed read leaves the box as it was.
    if (!voltage)
        return;
    // Shown only: a save sends it, the device's record keeps its value.
    Box(target)->SetText(Decimal(*voltage));
    // The error colour marks the box as holding a live reading until the next UpdateChannelSetting
    // resets it.
    Box(target)->SetForeColor(Skin::Instance()->ErrorColor);
}

std::optional<SettingJob> ChannelSettingPage::ReadJob()
{
    const int channel = mChannels->SelectedIndex();
    // With no channel selected there is no job.
    if (channel < 0)
        return std::nullopt;
    // ShowAfterJob uses this channel rather than the selection at the time the job ends.
    mJobChannel = channel;
    // Reads the channel, then emits the device's ChannelSettingUpdated signal.
    return SettingJob()
        .Then([channel](Device& device) { return device.GetChannelSettingImpl(channel); })
        .ThenEmit(&Device::ChannelSettingUpdated);
}

std::optional<SettingJob> ChannelSettingPage::SaveJob()
{
    const int channel = mChannels->SelectedIndex();
    if (channel < 0)
        return std::nullopt;
    ChannelSettingData record;
    // The record is built from the widgets as they stand, whether they are enabled or not.
    record.ChannelName = Box(ChannelName)->Text();
    record.RecordCondition = Combo(RecordCondition)->ChosenIndex();
    record.AnnouncementFileName = Combo(AnnouncementFile)->ChosenText();
    record.EnableAnnouncement = Check(Announcement)->Checked();
    record.EnableAutoReply = Check(AutoReplyOn)->Checked();
    record.EnableLostWarning = Check(LostWarning)->Checked();
    record.SaveAnnouncementToRecord = Check(SaveAnnouncement)->Checked();
    record.SaveAutoReplyToRecord = Check(SaveAutoReply)->Checked();
    record.AutoReplyRingCount = Number(AutoReplyRingCount);
    record.LeaveMessageMaxTime = Number(LeaveMessageMaxTime);
    record.LostVoltage = Number(LostVoltage);
    record.OffHookVoltage = Number(OffHookVoltage);
    record.OnHookVoltage = Number(OnHookVoltage);
    record.RingVoltage = Number(RingVoltage);
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day)
        record.AutoReply[day] = mAutoReply->Day(day)->Entry();
    mJobChannel = channel;
    // Sets the record, reads it back and emits the signal, all for the channel captured when the
    // job was built.
    return SettingJob()
        .Then([channel, record](Device& device) { return device.SetChannelSettingImpl(channel, record); })
        .Then([channel](Device& device) { return device.GetChannelSettingImpl(channel); })
        .ThenEmit(&Device::ChannelSettingUpdated);
}

void ChannelSettingPage::ShowAfterJob()
{
    // Uses the job's channel, so the fields show the record just read for that channel.
    UpdateChannelSetting(CurrentDevice().get(), mJobChannel);
}
