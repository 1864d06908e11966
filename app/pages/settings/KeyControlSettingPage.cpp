/*
 * Lays out the key control page as declarative rows handed to the base, then moves data between
 * the device's key control record and those rows by slot number. Fill and Clear write the widgets,
 * and SaveJob reads them into a fresh record. Both jobs end by reading the settings from the
 * device.
 */
#include <app/pages/settings/KeyControlSettingPage.h>

#include <app/device/Device.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JTextBox.h>

namespace {

JVector<SettingPageBase::Row> KeyControlRows()
{
    using Page = KeyControlSettingPage;
    using Base = SettingPageBase;
    static const char* const GroupNames[Page::GroupCount] = {
        "GroupCheckBox1", "GroupCheckBox2", "GroupCheckBox3", "GroupCheckBox4", "GroupCheckBox5",
        "GroupCheckBox6", "GroupCheckBox7", "GroupCheckBox8", "GroupCheckBox9", "GroupCheckBox10"};
    JVector<Base::Row> rows = {
        {.name = "Label1", .rect = {20, 50, 199, 75}},
        {.name = "Label2", .rect = {20, 80, 199, 105}},
        {.kind = Base::TextBox, .rect = {120, 50, 179, 75}, .slot = Page::StopKey},
    };
    // Groups 1 to 5 in the left column, 6 to 10 in the right one.
    for (int group = 0; group < Page::GroupCount; ++group) {
        // Group index 6 sits in the right column at x 350, y 140, and its three rows take slots
        // 19, 20 and 21.
        const int x = group < 5 ? 0 : 350;
        const int y = 110 + 30 * (group % 5);
        rows.Append({.kind = Base::CheckBox,
                     .name = GroupNames[group],
                     .rect = {x + 20, y, x + 119, y + 25},
                     .slot = Page::GroupCheck(group)});
        // The key box and the file combo are tied to the group's check box through enabledBy.
        rows.Append({.kind = Base::TextBox,
                     .rect = {x + 120, y, x + 179, y + 25},
                     .slot = Page::GroupKey(group),
                     .enabledBy = Page::GroupCheck(group)});
        rows.Append({.kind = Base::ComboBox,
                     .rect = {x + 185, y, x + 304, y + 25},
                     .slot = Page::GroupFile(group),
                     .enabledBy = Page::GroupCheck(group)});
    }
    return rows;
}

} // namespace

KeyControlSettingPage::KeyControlSettingPage(JWidget* parent)
    : SettingPageBase(parent, "KeyControlSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(KeyControlRows());
    // Names the key control settings and the play-back file list as the login reads this page
    // shows; Fill uses both.
    ShowsLoginReads({Device::LoginRead::KeyControlSetting, Device::LoginRead::PlayBackFiles});
}

KeyControlSettingPage::~KeyControlSettingPage() = default;

void KeyControlSettingPage::Fill(Device& device)
{
    const KeyControlSettingData record = device.KeyControlSettingsCopy();
    // One list for every file box.
    const JTextList files(device.PlayBackFilesCopy());
    Box(StopKey)->SetText(record.StopKey);
    for (int group = 0; group < GroupCount; ++group) {
        const StartKeyData& entry = record.StartKey[group];
        Check(GroupCheck(group))->SetChecked(entry.Enable);
        Box(GroupKey(group))->SetText(entry.Key);
        // Each combo is given the whole file list together with the group's file name to show.
        Combo(GroupFile(group))->ShowText(files, entry.FileName);
    }
}

void KeyControlSettingPage::Clear()
{
    Box(StopKey)->SetText(JString());
    for (int group = 0; group < GroupCount; ++group) {
        Check(GroupCheck(group))->SetChecked(false);
        Box(GroupKey(group))->SetText(JString());
        // Clearing empties each combo's list as well, not only its choice.
        Combo(GroupFile(group))->ClearAll();
    }
}

std::optional<SettingJob> KeyControlSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetKeyControlSettingImpl);
}

std::optional<SettingJob> KeyControlSettingPage::SaveJob()
{
    // A disabled group goes as it stands.
    KeyControlSettingData record;
    // The record is built from the widgets alone, not from the last record read.
    record.StopKey = Box(StopKey)->Text();
    for (int group = 0; group < GroupCount; ++group) {
        StartKeyData& entry = record.StartKey[group];
        entry.Enable = Check(GroupCheck(group))->Checked();
        entry.Key = Box(GroupKey(group))->Text();
        entry.FileName = Combo(GroupFile(group))->ChosenText();
    }
    return SettingJob()
        .Then([record](Device& device) { return device.SetKeyControlSettingImpl(record); })
        .Then(&Device::GetKeyControlSettingImpl);
}
