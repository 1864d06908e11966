/*
 * Tests that ChannelStatusModel shows each shown device's reported channels as rows and renders
 * their cells, using devices whose status records the test writes itself. MakeDevice fills a
 * WebDevice's status under its status mutex, and each test then reads the model only between Lock
 * and Unlock, the lock that also holds every shown device's mutex. Rows come device by device in
 * the order given, and channel by channel in ascending order. Cells turn raw fields into texts,
 * icons or integers, and the record condition is named in the language current at read time.
 */
#include <app/common/Language.h>
#include <app/device/WebDevice.h>
#include <app/pages/ChannelStatusModel.h>
#include <app/shell/Resources.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

// The model without a window, over devices whose status records the test
// writes itself.
namespace {

// One reported channel line; the defaults stand for an idle line with no ring, talk time, playback
// or number.
struct Line
{
    int channel;
    int state;
    int ring = 0;
    int talkTime = 0;
    bool playBack = false;
    const char* number = "";
    // As the device reports it: an index into the language's list.
    int condition = 1;
};

// Writes every line into the device's status while holding Status.Mutex, the same mutex the
// model's Lock takes, so the model never sees half a record.
std::shared_ptr<WebDevice> MakeDevice(const std::string& name, int channels, const std::vector<Line>& lines)
{
    // Each device gets its own test folder, and an ID made of "E" and its name.
    auto device = std::make_shared<WebDevice>(JString(MakeTestFolder("Model." + name)), JString("E" + name));
    device->Channels = channels;
    std::lock_guard lock(device->Status.Mutex);
    device->Status.DeviceName = JString(name);
    for (const Line& line : lines) {
        ChannelStatusData& status = device->Status.ChannelStatus[line.channel];
        status.Channel = line.channel;
        // State is stored as an 8-bit value, so the cases keep to small states such as 0 through
        // 10.
        status.State = std::int8_t(line.state);
        status.Ring = line.ring;
        status.TalkTime = line.talkTime;
        status.PlayBack = line.playBack;
        status.PhoneNumber = line.number;
        status.RecordCondition = line.condition;
    }
    return device;
}

// Gives a marker text for a non-string or null string, so a failed expectation prints a readable
// mismatch instead of dereferencing null.
std::string Text(const JVariant& value)
{
    return value.IsString() && value.GetString() ? value.GetString() : "<not a text>";
}

// Null for any non-bitmap value, so comparing against a resource's address fails cleanly.
const JBitmap* Bitmap(const JVariant& value)
{
    return value.GetType() == JVariant::Bitmap ? value.GetBitmap() : nullptr;
}

TEST(ChannelStatusModel, OnlyReportedChannelsAreRowsDeviceByDevice)
{
    // 8 of A's 16 channels reported, in no order; B's channels 1 and 3.
    std::vector<Line> reported;
    // Channels are reported out of order; the expected rows below are ascending, so the model
    // sorts by channel, not by report order.
    for (int channel : {14, 0, 6, 2, 10, 4, 12, 8})
        reported.push_back({channel, 1});
    auto a = MakeDevice("A", 16, reported);
    // B reports channel 3 before 1 and has no entries for 0 or 2, so it gives exactly two rows, 1
    // then 3.
    auto b = MakeDevice("B", 4, {{3, 2}, {1, 1}});
    ChannelStatusModel model;

    struct Case
    {
        std::vector<std::shared_ptr<Device>> shown;
        std::vector<std::pair<Device*, int>> rows;
    };
    // Device order follows the shown list, whichever device comes first, and an empty list gives
    // no rows.
    const Case cases[] = {
        {{a},
         {{a.get(), 0},
          {a.get(), 2},
          {a.get(), 4},
          {a.get(), 6},
          {a.get(), 8},
          {a.get(), 10},
          {a.get(), 12},
          {a.get(), 14}}},
        {{a, b},
         {{a.get(), 0},
          {a.get(), 2},
          {a.get(), 4},
          {a.get(), 6},
          {a.get(), 8},
          {a.get(), 10},
          {a.get(), 12},
          {a.get(), 14},
          {b.get(), 1},
          {b.get(), 3}}},
        {{b, a},
         {{b.get(), 1},
          {b.get(), 3},
          {a.get(), 0},
          {a.get(), 2},
          {a.get(), 4},
          {a.get(), 6},
          {a.get(), 8},
          {a.get(), 10},
          {a.get(), 12},
          {a.get(), 14}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        model.SetDevices(c.shown);
        model.Lock();
        ASSERT_EQ(model.RowCount(), int(c.rows.size()));
        for (int row = 0; row < model.RowCount(); ++row) {
            std::shared_ptr<Device> device;
            ChannelStatusData* status = model.GetRowStatus(row, &device);
            EXPECT_EQ(device.get(), c.rows[size_t(row)].first) << row;
            EXPECT_EQ(model.GetRowDevice(row).get(), c.rows[size_t(row)].first) << row;
            EXPECT_EQ(model.GetRowChannel(row), c.rows[size_t(row)].second) << row;
            // The status pointer is the device's own entry, not a copy.
            EXPECT_EQ(status, &device->Status.ChannelStatus[c.rows[size_t(row)].second]) << row;
            // The Channel column is one-based: channel 14 shows as 15.
            EXPECT_EQ(model.RowData(row, ChannelStatusModel::Channel).GetInt(),
                      c.rows[size_t(row)].second + 1);
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::DeviceName)), device == a ? "A" : "B");
        }
        // Row -1 and the row one past the end must both give empty answers.
        for (int row : {-1, model.RowCount()}) {
            // The pointer starts non-null to prove that GetRowStatus clears it for a row out of
            // range.
            std::shared_ptr<Device> device = a;
            EXPECT_EQ(model.GetRowStatus(row, &device), nullptr);
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(model.GetRowDevice(row), nullptr);
            EXPECT_EQ(model.GetRowChannel(row), -1);
            EXPECT_TRUE(model.RowData(row, ChannelStatusModel::Channel).IsNull());
        }
        model.Unlock();
    }

    model.SetDevice(b);
    model.Lock();
    EXPECT_EQ(model.RowCount(), 2);
    model.Unlock();
    // A null device empties the model instead of keeping the last one.
    model.SetDevice(nullptr);
    model.Lock();
    EXPECT_EQ(model.RowCount(), 0);
    model.Unlock();
}

TEST(ChannelStatusModel, CellsShowTheLineAsReported)
{
    struct Case
    {
        Line line;
        const char* ring;
        const char* talkTime;
        int stateIcon; // -1: no icon
    };
    // Talk time is shown as minutes and seconds with no hours: 65 s is 01:05, 3725 s is 62:05, and
    // 0 shows empty. A ring count above 0 comes back as an integer, otherwise as empty text.
    const Case cases[] = {
        {{0, 1, 0, 0}, "", "", 1},
        {{1, 3, 2, 0, false, "5551234"}, "2", "", 3},
        {{2, 7, 0, 65, true, "800"}, "", "01:05", 7},
        {{3, 7, 0, 3725}, "", "62:05", 7},
        {{4, 9, 0, 59}, "", "00:59", 9},
        {{5, 0, 0, 600}, "", "10:00", 0},
        {{6, 10, 0, 0}, "", "", -1},
    };
    std::vector<Line> lines;
    for (const Case& c : cases)
        lines.push_back(c.line);
    auto device = MakeDevice("Cells", 16, lines);
    ChannelStatusModel model;
    model.SetDevice(device);
    // Only channel 2 of this device should carry the monitoring icon.
    model.SetListenedChannel(device, 2);
    model.Lock();
    ASSERT_EQ(model.RowCount(), int(std::size(cases)));
    for (int row = 0; row < model.RowCount(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(row);
        if (c.line.ring > 0)
            EXPECT_EQ(model.RowData(row, ChannelStatusModel::Ring).GetInt(), c.line.ring);
        else
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::Ring)), c.ring);
        EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::TalkTime)), c.talkTime);
        EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::PhoneNumber)), c.line.number);
        // States 0 to 9 here map to the icon of the same index; state 10 shows empty text.
        if (c.stateIcon >= 0)
            EXPECT_EQ(Bitmap(model.RowData(row, ChannelStatusModel::State)),
                      &Resources::ChannelsIcon[c.stateIcon]);
        else
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::State)), "");
        if (c.line.playBack)
            EXPECT_EQ(Bitmap(model.RowData(row, ChannelStatusModel::PlayBack)), &Resources::PlayBackIcon);
        else
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::PlayBack)), "");
        if (c.line.channel == 2)
            EXPECT_EQ(Bitmap(model.RowData(row, ChannelStatusModel::Monitoring)), &Resources::MonitoringIcon);
        else
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::Monitoring)), "");
        for (int blank : {ChannelStatusModel::Blank, ChannelStatusModel::SecondBlank})
            EXPECT_EQ(Text(model.RowData(row, blank)), "");
        // Count is one past the last column, so it yields a null value.
        EXPECT_TRUE(model.RowData(row, ChannelStatusModel::Count).IsNull());
    }
    model.Unlock();

    // A null device clears the listened channel, so the icon goes from channel 2.
    model.SetListenedChannel(nullptr, 2);
    model.Lock();
    EXPECT_EQ(Text(model.RowData(2, ChannelStatusModel::Monitoring)), "");
    model.Unlock();
}

// The texts of the language files: the condition is named in the language of
// the moment, so a language change shows at once without a new report.
TEST(ChannelStatusModel, TheRecordConditionSpeaksTheCurrentLanguage)
{
    // Condition 0 and 3 have names in the language lists; 4 and -1 must both show empty text.
    Line none{0, 1, 0, 0, false, "", 0};
    Line keyed{1, 1, 0, 0, false, "", 3};
    Line unnamed{2, 1, 0, 0, false, "", 4};
    Line unreported{3, 1, 0, 0, false, "", -1};
    auto device = MakeDevice("Conditions", 4, {none, keyed, unnamed, unreported});
    ChannelStatusModel model;
    model.SetDevice(device);
    struct Case
    {
        int language;
        std::vector<std::string> texts;
    };
    // Going back to English after Chinese checks that the texts follow each switch, not only the
    // first one.
    const Case cases[] = {
        {Language::English, {"No recording", "Key controlled", "", ""}},
        {Language::SimplifiedChinese, {"不录音", "键控录音", "", ""}},
        {Language::English, {"No recording", "Key controlled", "", ""}},
    };
    for (const Case& c : cases) {
        // Only the language changes between cases; the device's report is left as written.
        Language::Instance()->SetLanguage(c.language);
        model.Lock();
        ASSERT_EQ(model.RowCount(), 4);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Text(model.RowData(row, ChannelStatusModel::RecordCondition)), c.texts[size_t(row)])
                << c.language << " " << row;
        model.Unlock();
    }
}

TEST(ChannelStatusModel, TheLockHoldsEveryShownDevicesStatus)
{
    auto a = MakeDevice("LockA", 4, {{0, 1}});
    auto b = MakeDevice("LockB", 4, {{0, 1}});
    ChannelStatusModel model;
    model.SetDevices({a, b});
    // Probes from another thread, because the test thread itself holds the mutex while the model
    // is locked; a successful try_lock is undone at once so the probe leaves nothing locked.
    auto heldElsewhere = [](Device& device) {
        bool held = false;
        std::thread([&] {
            held = !device.Status.Mutex.try_lock();
            if (!held)
                device.Status.Mutex.unlock();
        }).join();
        return held;
    };
    model.Lock();
    EXPECT_TRUE(heldElsewhere(*a));
    EXPECT_TRUE(heldElsewhere(*b));
    model.Unlock();
    EXPECT_FALSE(heldElsewhere(*a));
    EXPECT_FALSE(heldElsewhere(*b));
}

TEST(ChannelStatusModel, FixedFiguresAndColumns)
{
    ChannelStatusModel model;
    EXPECT_EQ(model.ColumnCount(), 11);
    EXPECT_EQ(model.RowHeight(), 25);
    EXPECT_EQ(model.ColumnHeaderHeight(), 30);
    // Eleven widths that add up to 900.
    const int widths[] = {100, 60, 100, 60, 60, 60, 60, 80, 110, 110, 100};
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(model.ColumnWidth(column), widths[column]) << column;
}

} // namespace
