// Every field of every settings section, both ways: in rounds, the
// recorder's record read into the controls, every control changed and saved,
// and the whole record on the wire compared; then a refused save and each
// enable rule of the section.

#include "SettingPageSession.h"

#include <app/device/NtpSettingData.h>
#include <app/pages/settings/AutoReplySettingControl.h>
#include <app/pages/settings/AutoReplySettingPage.h>
#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/ChannelSettingPage.h>
#include <app/pages/settings/KeyControlSettingPage.h>
#include <app/pages/settings/NetworkSettingPage.h>
#include <app/pages/settings/RecordTimingSettingPage.h>
#include <app/pages/settings/ScheduledRestartSettingPage.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingTimeRange.h>
#include <app/pages/settings/TimeSettingPage.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// How a control shows and takes a field's value.
enum class Kind
{
    // A text box: a JSON text as it stands, a JSON number in decimal.
    Text,
    // A check box: 1 while checked, 0 while not.
    Check,
    // A combo box's item index.
    Index,
    // A combo box's item text: a play-back file name.
    File,
    // A combo box of the time zone table: the zone's text on the wire.
    Zone,
    // A track bar's first value.
    Slider,
    // One of a time range's four numbers.
    TimePart,
};

// Names one control of a section: widget finds it on the page it is given, and kind says how to
// read and set it. For TimePart, part picks the number: 0 start hour, 1 start minute, 2 end hour,
// 3 end minute.
struct Control
{
    std::function<JWidget*(SettingPageBase&)> widget;
    Kind kind = Kind::Text;
    int part = 0;
};

// What a field holds on the wire; each has its own run of values.
enum class Domain
{
    Text,
    Number,
    Flag,
    Index,
    File,
    Zone,
    // Hours and minutes alike: 0 to 23.
    Clock,
    // The reserve slider, read at 12 plus the round and saved at 27 minus the round.
    Reserve,
    // Dotted text of the form 127.round.saved.code.
    Address,
    // Colon text of the form 02:00:00 followed by round, saved and code in hex.
    Mac,
};

// One field of a section's record. code is set by Table::Add as the count of earlier fields of the
// same domain, so codes run 0, 1, 2 within each domain.
struct Field
{
    std::string name;
    Control control;
    // The key on the wire, as a JSON pointer into the record.
    std::string key;
    Domain domain;
    // Distinct among the section's fields of the same domain.
    int code;
};

// A control enabled while its box is checked and disabled while it is not.
struct Rule
{
    std::string name;
    Control control;
    Control box;
};

// The test writes Reply00.wav to Reply63.wav into PlayBack. File values wrap at this count, so
// each one names a file the combo lists.
constexpr int PlayBackFileCount = 64;
// Clock values stay in 0–23, valid both as an hour and as a minute.
constexpr int ClockDigits = 24;

// The index wraps at 64: 65 gives "Reply01.wav". The longest name, 11 characters and its
// terminator, fits in 16 bytes.
std::string PlayBackFile(int index)
{
    char name[16];
    snprintf(name, sizeof name, "Reply%02d.wav", index % PlayBackFileCount);
    return name;
}

// The value a field is read with (saved false) or changed to (saved true)
// in a round. Within a round the saved value differs from the one read, and
// two fields of one domain differ in at least one round of the section.
json Value(const Field& field, int round, bool saved)
{
    const int code = field.code;
    char text[32];
    switch (field.domain) {
    case Domain::Text:
        // Code 2 in round 1 reads "t2 r1" and saves "t2 r1 saved".
        return "t" + std::to_string(code) + " r" + std::to_string(round) + (saved ? " saved" : "");
    case Domain::Number:
        // Code 3 in round 2 reads 2103 and saves 2603.
        return 100 + code + 1000 * round + (saved ? 500 : 0);
    case Domain::Flag: {
        // Reads bit round of the code and saves its inverse. Code 5, binary 101, reads 1 and saves
        // 0 in round 0, then reads 0 and saves 1 in round 1. Flags with different codes differ in
        // some bit below Rounds().
        const int bit = (code >> round) & 1;
        return saved ? 1 - bit : bit;
    }
    case Domain::Index:
        // Only items 0 and 1 are used: round r reads r % 2 and saves the other. Each Index combo
        // therefore needs at least two items.
        return (round + int(saved)) % 2;
    case Domain::File:
        // Saving adds 32 to the index, so the saved file differs from the one read. Code 3 in
        // round 1 reads Reply04.wav and saves Reply36.wav.
        return PlayBackFile(code + round + (saved ? PlayBackFileCount / 2 : 0));
    case Domain::Zone:
        // The code is not used here, so zone fields share their values, and the Time table has
        // only one. Round 0 reads zone 5 of the table and saves zone 8.
        return NtpSettingData::TimeZoneList[(5 + 7 * round + (saved ? 3 : 0)) %
                                            NtpSettingData::TimeZoneCount];
    case Domain::Clock: {
        // Round 0 uses code % 24 and round 1 uses (code / 24) % 24, so any two codes below 576
        // differ in one of them. Later rounds use (code + round) % 24. Saving adds 11 modulo 24,
        // so 20 read saves as 7.
        const int digit =
            round < 2 ? (round == 0 ? code : code / ClockDigits) % ClockDigits : (code + round) % ClockDigits;
        return saved ? (digit + 11) % ClockDigits : digit;
    }
    case Domain::Reserve:
        return saved ? 27 - round : 12 + round;
    case Domain::Address:
        snprintf(text, sizeof text, "127.%d.%d.%d", round, int(saved), code);
        return text;
    case Domain::Mac:
        snprintf(text, sizeof text, "02:00:00:%02x:%02x:%02x", round, int(saved), code);
        return text;
    }
    // Reached only for a domain outside the enum, and gives null.
    return json();
}

// A control found through the section's SlotWidget by its slot number.
Control Slot(int slot, Kind kind)
{
    return {[slot](SettingPageBase& page) { return page.SlotWidget(slot); }, kind};
}

// A section's fields and enable rules, each field with the next code of its
// domain.
class Table
{
public:
    void Add(const std::string& name, const std::string& key, Control control, Domain domain)
    {
        // mCodes[domain]++ starts a new domain at 0 and hands each field the next code.
        fields.push_back({name, std::move(control), key, domain, mCodes[domain]++});
    }
    void Text(const std::string& name, const std::string& key, Control control)
    {
        Add(name, key, std::move(control), Domain::Text);
    }
    void Number(const std::string& name, const std::string& key, Control control)
    {
        Add(name, key, std::move(control), Domain::Number);
    }
    void Check(const std::string& name, const std::string& key, Control control)
    {
        Add(name, key, std::move(control), Domain::Flag);
    }
    void Index(const std::string& name, const std::string& key, Control control)
    {
        Add(name, key, std::move(control), Domain::Index);
    }
    void File(const std::string& name, const std::string& key, Control control)
    {
        Add(name, key, std::move(control), Domain::File);
    }
    // The four numbers of a time range at the key's "…Hour" and "…Minute".
    void Range(const std::string& name, const std::string& key,
               const std::function<JWidget*(SettingPageBase&)>& range, const char* start, const char* end)
    {
        // The four clock fields share one range widget and are told apart by part. The key gains
        // the start or end word, as "/ReplyTimeSlot/0/StartHour".
        Add(name + " start hour", key + "/" + start + "Hour", {range, Kind::TimePart, 0}, Domain::Clock);
        Add(name + " start minute", key + "/" + start + "Minute", {range, Kind::TimePart, 1}, Domain::Clock);
        Add(name + " end hour", key + "/" + end + "Hour", {range, Kind::TimePart, 2}, Domain::Clock);
        Add(name + " end minute", key + "/" + end + "Minute", {range, Kind::TimePart, 3}, Domain::Clock);
    }
    // Enough rounds that every two flags differ in one of them, and every
    // two clock fields.
    int Rounds() const
    {
        // Two rounds at least, since clock fields rely on rounds 0 and 1. Twelve flags need 4
        // rounds, because 1 << 4 = 16 is the first power not below 12.
        int rounds = 2;
        while ((1 << rounds) < Count(Domain::Flag))
            ++rounds;
        return rounds;
    }

    std::vector<Field> fields;
    std::vector<Rule> rules;

private:
    // The number of fields added so far for the domain, 0 if none.
    int Count(Domain domain) const
    {
        const auto found = mCodes.find(domain);
        return found == mCodes.end() ? 0 : found->second;
    }
    std::map<Domain, int> mCodes;
};

// Reads the control back in the form Value produces, so the two can be compared as JSON.
json Shown(SettingPageBase& page, const Field& field)
{
    JWidget* widget = field.control.widget(page);
    switch (field.control.kind) {
    case Kind::Text: {
        const std::string text = static_cast<JTextBox*>(widget)->Text().StdString();
        // Number and Clock boxes are parsed with atoi. An empty box gives null, so a cleared box
        // never equals a value.
        if (field.domain == Domain::Number || field.domain == Domain::Clock)
            return text.empty() ? json() : json(std::atoi(text.c_str()));
        return text;
    }
    case Kind::Check:
        return int(static_cast<JCheckBox*>(widget)->Checked());
    case Kind::Index:
        // ChosenIndex is read where the combo test reads SelectedIndex, since it gives the value
        // the box will send.
        return static_cast<SettingComboBox*>(widget)->ChosenIndex();
    case Kind::File:
        return static_cast<SettingComboBox*>(widget)->ChosenText().StdString();
    case Kind::Zone: {
        const int index = static_cast<SettingComboBox*>(widget)->ChosenIndex();
        // An index outside the zone table, including -1 for none, gives null.
        if (index < 0 || index >= NtpSettingData::TimeZoneCount)
            return json();
        return NtpSettingData::TimeZoneList[index];
    }
    case Kind::Slider:
        return static_cast<JTrackBar*>(widget)->Value1();
    case Kind::TimePart: {
        auto* range = static_cast<SettingTimeRange*>(widget);
        // The order matches the part numbers that Range assigns.
        const int parts[] = {range->StartHour(), range->StartMinute(), range->EndHour(), range->EndMinute()};
        return parts[field.control.part];
    }
    }
    return json();
}

// The first item whose text equals text, or -1 when none does. SetSelectedIndex then takes -1.
int ItemIndex(JComboBox* box, const std::string& text)
{
    for (int index = 0; index < box->Items().Size(); ++index) {
        if (box->Items()[index].StdString() == text)
            return index;
    }
    return -1;
}

// The same search over the time zone table, which the Zone combo lists in that order.
int ZoneIndex(const std::string& zone)
{
    for (int index = 0; index < NtpSettingData::TimeZoneCount; ++index) {
        if (zone == NtpSettingData::TimeZoneList[index])
            return index;
    }
    return -1;
}

// As the operator changes the control.
void Change(SettingPageBase& page, const Field& field, const json& value)
{
    JWidget* widget = field.control.widget(page);
    switch (field.control.kind) {
    case Kind::Text:
        // Number and Clock values are ints typed in decimal, while Text values are typed as they
        // stand.
        static_cast<JTextBox*>(widget)->SetText(value.is_string() ? value.get<std::string>()
                                                                  : std::to_string(value.get<int>()));
        break;
    case Kind::Check:
        static_cast<JCheckBox*>(widget)->SetChecked(value.get<int>() != 0);
        break;
    case Kind::Index:
        static_cast<SettingComboBox*>(widget)->SetSelectedIndex(value.get<int>());
        break;
    case Kind::File: {
        auto* box = static_cast<SettingComboBox*>(widget);
        // Files are picked by their text because the items are file names. A name not listed gives
        // -1.
        box->SetSelectedIndex(ItemIndex(box, value.get<std::string>()));
        break;
    }
    case Kind::Zone:
        static_cast<SettingComboBox*>(widget)->SetSelectedIndex(ZoneIndex(value.get<std::string>()));
        break;
    case Kind::Slider:
        static_cast<JTrackBar*>(widget)->SetValue1(value.get<int>());
        break;
    case Kind::TimePart: {
        auto* range = static_cast<SettingTimeRange*>(widget);
        // Setters of JTimeRangeEditor in part order. Calling them through range with ->* requires
        // SettingTimeRange to derive from JTimeRangeEditor.
        void (JTimeRangeEditor::*const setters[])(int) = {
            &JTimeRangeEditor::SetStartHour, &JTimeRangeEditor::SetStartMinute, &JTimeRangeEditor::SetEndHour,
            &JTimeRangeEditor::SetEndMinute};
        (range->*setters[field.control.part])(value.get<int>());
        break;
    }
    }
}

// One test parameter: a settings section with its fixture file, save operation, finder and field
// table.
struct Section
{
    const char* name;
    // The record's file in the recorder's fixture and the operation that
    // saves it.
    std::string file;
    const char* save;
    // Finds the section among the page's sections; it may give null.
    SettingPageBase* (*find)(const SettingPage&);
    // Builds the table afresh for each run.
    Table (*table)();
};

// The first section whose dynamic type is Page, or null when none is, which the test asserts
// against.
template <typename Page> SettingPageBase* SectionOf(const SettingPage& settings)
{
    for (SettingPageBase* section : settings.Sections()) {
        if (dynamic_cast<Page*>(section))
            return section;
    }
    return nullptr;
}

// The reserve slider has no slot, so it is reached through ReserveSpaceTrackBar. It is added with
// its own Reserve domain, whose values fit the slider.
Table BaseTable()
{
    using Page = BaseSettingPage;
    Table table;
    table.Number("minimum record time", "/MinimumRecordTime", Slot(Page::MinimumRecordTime, Kind::Text));
    table.Number("maximum record time", "/MaximumRecordTime", Slot(Page::MaximumRecordTime, Kind::Text));
    table.Number("time between rings", "/TimeBetweenRing", Slot(Page::TimeBetweenRing, Kind::Text));
    table.Number("shortest number", "/PhoneNumberMinimum", Slot(Page::PhoneNumberMinimum, Kind::Text));
    table.Text("leading digits", "/LeadingDigits", Slot(Page::LeadingDigits, Kind::Text));
    table.Text("start key", "/KeyRecordStart", Slot(Page::KeyRecordStart, Kind::Text));
    table.Text("stop key", "/KeyRecordStop", Slot(Page::KeyRecordStop, Kind::Text));
    table.Number("dial wait", "/DialWaitTime", Slot(Page::DialWaitTime, Kind::Text));
    table.Index("voice sensitivity", "/VoiceSensitivity", Slot(Page::VoiceSensitivity, Kind::Index));
    table.Add(
        "reserve", "/ReserveSpace",
        {[](SettingPageBase& page) -> JWidget* { return static_cast<Page&>(page).ReserveSpaceTrackBar(); },
         Kind::Slider},
        Domain::Reserve);
    table.Check("recycling", "/RecyclingSpace", Slot(Page::RecyclingSpace, Kind::Check));
    table.Check("missed calls", "/SaveMissedCall", Slot(Page::SaveMissedCall, Kind::Check));
    return table;
}

Table TimeTable()
{
    using Page = TimeSettingPage;
    Table table;
    table.Text("first server", "/NTP_Server1", Slot(Page::NtpServer1, Kind::Text));
    table.Text("second server", "/NTP_Server2", Slot(Page::NtpServer2, Kind::Text));
    // Table has no helper for zones, so Add names the domain.
    table.Add("zone", "/TimeZone", Slot(Page::TimeZone, Kind::Zone), Domain::Zone);
    table.Check("automatic", "/AutoSync", Slot(Page::AutoSync, Kind::Check));
    return table;
}

Table KeyControlTable()
{
    using Page = KeyControlSettingPage;
    Table table;
    table.Text("stop key", "/StopKey", Slot(Page::StopKey, Kind::Text));
    // Each group has an Enable flag, a key text and a file. The key text and file are enabled only
    // while the group's box is checked.
    for (int group = 0; group < Page::GroupCount; ++group) {
        const std::string name = "group " + std::to_string(group + 1);
        const std::string key = "/StartKey/" + std::to_string(group);
        table.Check(name, key + "/Enable", Slot(Page::GroupCheck(group), Kind::Check));
        table.Text(name + " keys", key + "/Key", Slot(Page::GroupKey(group), Kind::Text));
        table.File(name + " file", key + "/FileName", Slot(Page::GroupFile(group), Kind::File));
        const Control box = Slot(Page::GroupCheck(group), Kind::Check);
        table.rules.push_back({name + " keys", Slot(Page::GroupKey(group), Kind::Text), box});
        table.rules.push_back({name + " file", Slot(Page::GroupFile(group), Kind::File), box});
    }
    return table;
}

Table NetworkTable()
{
    using Page = NetworkSettingPage;
    Table table;
    table.Index("mode", "/Mode", Slot(Page::Mode, Kind::Index));
    // The MAC has its own domain for colon hex. The four address fields share Address, so codes 0
    // to 3 give each a distinct last number.
    table.Add("MAC", "/MAC", Slot(Page::Mac, Kind::Text), Domain::Mac);
    table.Add("address", "/IP", Slot(Page::IP, Kind::Text), Domain::Address);
    table.Add("mask", "/Mask", Slot(Page::Mask, Kind::Text), Domain::Address);
    table.Add("gateway", "/Gateway", Slot(Page::Gateway, Kind::Text), Domain::Address);
    table.Add("DNS", "/DNS", Slot(Page::DNS, Kind::Text), Domain::Address);
    table.Number("port", "/Port", Slot(Page::Port, Kind::Text));
    return table;
}

Table ChannelTable()
{
    using Page = ChannelSettingPage;
    Table table;
    table.Index("record condition", "/RecordCondition", Slot(Page::RecordCondition, Kind::Index));
    table.Text("name", "/ChannelName", Slot(Page::ChannelName, Kind::Text));
    table.Check("announcement", "/EnableAnnouncement", Slot(Page::Announcement, Kind::Check));
    table.File("announcement file", "/AnnouncementFileName", Slot(Page::AnnouncementFile, Kind::File));
    table.Check("announcement kept", "/SaveAnnouncementToRecord", Slot(Page::SaveAnnouncement, Kind::Check));
    table.Check("lost warning", "/EnableLostWarning", Slot(Page::LostWarning, Kind::Check));
    table.Number("lost voltage", "/LostVoltage", Slot(Page::LostVoltage, Kind::Text));
    table.Number("off-hook voltage", "/OffHookVoltage", Slot(Page::OffHookVoltage, Kind::Text));
    table.Number("on-hook voltage", "/OnHookVoltage", Slot(Page::OnHookVoltage, Kind::Text));
    table.Number("ring voltage", "/RingVoltage", Slot(Page::RingVoltage, Kind::Text));
    table.Check("auto reply", "/EnableAutoReply", Slot(Page::AutoReplyOn, Kind::Check));
    table.Check("auto reply kept", "/SaveAutoReplyToRecord", Slot(Page::SaveAutoReply, Kind::Check));
    table.Number("rings before reply", "/AutoReplyRingCount", Slot(Page::AutoReplyRingCount, Kind::Text));
    table.Number("longest message", "/LeaveMessageMaxTime", Slot(Page::LeaveMessageMaxTime, Kind::Text));
    table.rules.push_back({"announcement file", Slot(Page::AnnouncementFile, Kind::File),
                           Slot(Page::Announcement, Kind::Check)});
    // These three follow AutoReplyOn. They are marked Text, though one is a check box, because
    // rules only ask the widget whether it is enabled.
    for (int slot : {Page::SaveAutoReply, Page::AutoReplyRingCount, Page::LeaveMessageMaxTime})
        table.rules.push_back({"auto reply " + std::to_string(slot), Slot(slot, Kind::Text),
                               Slot(Page::AutoReplyOn, Kind::Check)});
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day) {
        // Captured by value into each control, so every call looks the day's page up anew on the
        // section it is given.
        const auto dayPage = [day](SettingPageBase& page) {
            return static_cast<Page&>(page).AutoReply()->Day(day);
        };
        const std::string name = "day " + std::to_string(day);
        const std::string key = "/AutoReply/" + std::to_string(day);
        const Control allDay{[dayPage](SettingPageBase& page) { return dayPage(page)->AllDayBox(); },
                             Kind::Check};
        table.Check(name + " all day", key + "/AllDayLongReply", allDay);
        const Control allDayFile{[dayPage](SettingPageBase& page) { return dayPage(page)->AllDayFile(); },
                                 Kind::File};
        table.File(name + " all day file", key + "/FileName", allDayFile);
        table.rules.push_back({name + " all day file", allDayFile, allDay});
        for (int slot = 0; slot < AutoReplySettingPage::SlotCount; ++slot) {
            const std::string period = name + " period " + std::to_string(slot);
            const std::string periodKey = key + "/ReplyTimeSlot/" + std::to_string(slot);
            const Control box{[dayPage, slot](SettingPageBase& page) { return dayPage(page)->SlotBox(slot); },
                              Kind::Check};
            const auto range = [dayPage, slot](SettingPageBase& page) -> JWidget* {
                return dayPage(page)->SlotTime(slot);
            };
            const Control file{
                [dayPage, slot](SettingPageBase& page) { return dayPage(page)->SlotFile(slot); }, Kind::File};
            table.Check(period, periodKey + "/Enable", box);
            table.Range(period, periodKey, range, "Start", "End");
            table.File(period + " file", periodKey + "/FileName", file);
            // part is left at 0. A rule reads only whether the range is enabled.
            table.rules.push_back({period + " time", {range, Kind::TimePart}, box});
            table.rules.push_back({period + " file", file, box});
        }
    }
    return table;
}

Table RecordTimingTable()
{
    using Page = RecordTimingSettingPage;
    Table table;
    const Control enable{
        [](SettingPageBase& page) -> JWidget* { return static_cast<Page&>(page).EnableBox(); }, Kind::Check};
    const Control mode{[](SettingPageBase& page) -> JWidget* { return static_cast<Page&>(page).ModeBox(); },
                       Kind::Index};
    table.Check("timed recording", "/Enable", enable);
    table.Index("mode", "/Mode", mode);
    table.rules.push_back({"mode", mode, enable});
    for (int day = 0; day < Page::DayCount; ++day) {
        for (int slot = 0; slot < Page::SlotCount; ++slot) {
            const std::string name = "day " + std::to_string(day) + " slot " + std::to_string(slot);
            // Slots are one flat list. If SlotCount were 4, day 1 slot 2 would be /TimeSlot/6.
            const std::string key = "/TimeSlot/" + std::to_string(Page::SlotCount * day + slot);
            const Control box{[day, slot](SettingPageBase& page) -> JWidget* {
                                  return static_cast<Page&>(page).SlotBox(day, slot);
                              },
                              Kind::Check};
            const auto range = [day, slot](SettingPageBase& page) -> JWidget* {
                return static_cast<Page&>(page).SlotTime(day, slot);
            };
            table.Check(name, key + "/Enable", box);
            // This record ends a range with "StopHour" and "StopMinute", where the auto reply
            // ranges use "End".
            table.Range(name, key, range, "Start", "Stop");
            // Two levels: the slot box follows Enable, and the slot's time follows the slot box.
            table.rules.push_back({name, box, enable});
            table.rules.push_back({name + " time", {range, Kind::TimePart}, box});
        }
    }
    return table;
}

Table ScheduledRestartTable()
{
    using Page = ScheduledRestartSettingPage;
    Table table;
    const Control enable = Slot(Page::Enable, Kind::Check);
    table.Check("restart", "/Enable", enable);
    // Clock values, 0 to 23, sit inside both the hour and the minute clamp, so the save sends them
    // unaltered.
    table.Add("hour", "/RestarHour", Slot(Page::Hour, Kind::Text), Domain::Clock);
    table.Add("minute", "/RestarMinute", Slot(Page::Minute, Kind::Text), Domain::Clock);
    table.rules.push_back({"hour", Slot(Page::Hour, Kind::Text), enable});
    table.rules.push_back({"minute", Slot(Page::Minute, Kind::Text), enable});
    for (int day = 0; day < Page::DayCount; ++day) {
        const std::string name = "day " + std::to_string(day);
        // "/Week/d" points into the seven-element Week array.
        table.Check(name, "/Week/" + std::to_string(day), Slot(Page::Day(day), Kind::Check));
        table.rules.push_back({name, Slot(Page::Day(day), Kind::Check), enable});
    }
    return table;
}

// The channel section reads and writes channel 1's file.
const Section Sections[] = {
    {"Base", RecorderFixture::SettingFile("BaseSetting"), "SetBaseSetting", &SectionOf<BaseSettingPage>,
     &BaseTable},
    {"Time", RecorderFixture::SettingFile("NTPSetting"), "SetNTPSetting", &SectionOf<TimeSettingPage>,
     &TimeTable},
    {"KeyControl", RecorderFixture::SettingFile("KeyControlSetting"), "SetKeyControlSetting",
     &SectionOf<KeyControlSettingPage>, &KeyControlTable},
    {"Network", RecorderFixture::SettingFile("NetSetting"), "SetNetSetting", &SectionOf<NetworkSettingPage>,
     &NetworkTable},
    {"Channel", RecorderFixture::ChannelSettingFile(1), "SetChannelSetting", &SectionOf<ChannelSettingPage>,
     &ChannelTable},
    {"RecordTiming", RecorderFixture::SettingFile("RecordTimingSetting"), "SetRecordTimingSetting",
     &SectionOf<RecordTimingSettingPage>, &RecordTimingTable},
    {"ScheduledRestart", RecorderFixture::SettingFile("ScheduledRestartSetting"),
     "SetScheduledRestartSetting", &SectionOf<ScheduledRestartSettingPage>, &ScheduledRestartTable},
};

// Google Test calls this to print a Section parameter by its name in failure messages.
void PrintTo(const Section& section, std::ostream* out)
{
    *out << section.name;
}

class SettingFieldTableTest : public SettingPageSession, public testing::WithParamInterface<Section>
{
};

// Each round writes the record into the recorder, reads it into the
// controls, changes every control and saves: two fields swapped, or one
// written from another, differ in some round. Then a refused save, and each
// enable rule.
TEST_P(SettingFieldTableTest, EveryFieldBothWaysARefusedSaveAndEveryEnableRule)
{
    const Section& section = GetParam();
    const Table table = section.table();
    // All 64 play-back files are written, so every File value names an item the combos list.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        const std::filesystem::path files = std::filesystem::path(fixture.Folder()) / "PlayBack";
        std::filesystem::create_directories(files);
        for (int index = 0; index < PlayBackFileCount; ++index)
            std::ofstream(files / PlayBackFile(index)) << "sound";
    });
    SettingPageBase* page = section.find(*mPage);
    ASSERT_NE(page, nullptr);
    // Each round uses its own values, so a field read from or saved into the wrong key shows in
    // some round.
    for (int round = 0; round < table.Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        json record;
        // Writes each field's read value at its pointer in the stored record. It copies the whole
        // record, untouched keys included, as the body a save must send.
        ChangeSetting(recorder.Fixture(), section.file, [&](json& stored) {
            for (const Field& field : table.fields)
                stored[json::json_pointer(field.key)] = Value(field, round, false);
            record = stored;
        });
        // Reads the changed record from the device into the controls.
        ClickUpdate(page);
        for (const Field& field : table.fields)
            EXPECT_EQ(Shown(*page, field), Value(field, round, false)) << field.name;
        for (const Field& field : table.fields) {
            Change(*page, field, Value(field, round, true));
            // The expected body takes the saved value of every field and keeps every other key as
            // stored.
            record[json::json_pointer(field.key)] = Value(field, round, true);
        }
        // Asserted before the save: a change that did not take would make the body comparison
        // point at the wrong field.
        for (const Field& field : table.fields)
            ASSERT_EQ(Shown(*page, field), Value(field, round, true)) << field.name;
        ClickSave(page);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        const json sent = recorder.LastBody(section.save);
        // json::diff gives the patch from the expected record to the body sent.
        ASSERT_EQ(sent, record) << json::diff(record, sent).dump();
        // What the device took stays shown, so that the next save does not
        // send the old values again.
        for (const Field& field : table.fields)
            EXPECT_EQ(Shown(*page, field), Value(field, round, true)) << field.name;
    }

    // A save the recorder refuses says why, reads nothing back, and leaves
    // the entries as the operator made them and the recorder's record as it
    // was.
    const json stored = *recorder.Fixture().Read(section.file);
    // Makes the save fail with one message per language. The English one is expected as the tip.
    recorder.server.Refuse(section.save, {"Settings locked", "设置已锁定", "設定已鎖定"});
    // The refused save uses values of a round not yet run.
    const int refused = table.Rounds();
    for (const Field& field : table.fields)
        Change(*page, field, Value(field, refused, true));
    // Cleared so that Operations lists only what this save sends: the save alone, with no read
    // after the refusal.
    recorder.server.ClearRequests();
    ClickSave(page);
    EXPECT_EQ(TakeTip(), "Settings locked");
    const std::vector<std::string> operations = recorder.Operations();
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(operations[0].starts_with(section.save)) << operations[0];
    for (const Field& field : table.fields)
        EXPECT_EQ(Shown(*page, field), Value(field, refused, true)) << field.name;
    // The fixture's record is byte for byte what it held before the refused save.
    EXPECT_EQ(*recorder.Fixture().Read(section.file), stored);

    // Each rule is checked after the refused save: unchecking its box disables the control, and
    // checking it enables the control again. Every box is left checked.
    for (const Rule& rule : table.rules) {
        SCOPED_TRACE(rule.name);
        auto* box = static_cast<JCheckBox*>(rule.box.widget(*page));
        box->SetChecked(false);
        EXPECT_FALSE(rule.control.widget(*page)->Enabled());
        box->SetChecked(true);
        EXPECT_TRUE(rule.control.widget(*page)->Enabled());
    }
}

// The section's name becomes the instance's name, so a failing run is reported as .../Base or
// .../Channel.
INSTANTIATE_TEST_SUITE_P(Sections, SettingFieldTableTest, testing::ValuesIn(Sections),
                         [](const testing::TestParamInfo<Section>& info) { return info.param.name; });

} // namespace
