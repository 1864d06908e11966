/*
 * Checks that a ChannelSetting read from several threads while another thread saves hands out
 * whole records. It also checks that the reply detection callback can read the setting again from
 * inside itself. Three readers loop until the main thread finishes its saves. They count any
 * record whose name, ring count and last day's file name do not all come from the same plan.
 */
#include "SettingFiles.h"

#include <app/VirtualDevice/ChannelSetting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace VirtualDevice;

namespace {

// Every field the readers check is set from the one name, so any blend of two plans shows up.
ChannelSettingData Plan(const char* name, int ringCount)
{
    ChannelSettingData data = ChannelSettingData::Defaults();
    data.EnableAutoReply = 1;
    data.AutoReplyRingCount = ringCount;
    data.ChannelName = name;
    for (AutoReplyData& day : data.AutoReply) {
        day.AllDayLongReply = 1;
        day.FileName = name;
    }
    return data;
}

} // namespace

// Readers see one whole record or the other while a writer saves, never a
// mixture, and a reply callback may call back into the setting.
TEST(SettingThreads, ReadersSeeWholeRecordsWhileSaving)
{
    ChannelSetting setting(TestFolder().c_str(), 3);
    const ChannelSettingData first = Plan("first", 1);
    const ChannelSettingData second = Plan("second", 2);
    ASSERT_TRUE(setting.Save(first));
    std::atomic<int> changes = 0;
    setting.Changed.Connect([&](int channel) { changes += channel; }, DirectConnection);

    std::atomic<bool> done = false;
    std::atomic<int> mixtures = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                const ChannelSettingData record = setting.Record();
                const bool isFirst = record.ChannelName == "first" && record.AutoReplyRingCount == 1 &&
                                     record.AutoReply[6].FileName == "first";
                const bool isSecond = record.ChannelName == "second" && record.AutoReplyRingCount == 2 &&
                                      record.AutoReply[6].FileName == "second";
                if (!isFirst && !isSecond)
                    ++mixtures;
                setting.AutoReplyDetection(2, [&](const JString& file) {
                    if (file != "first" && file != "second")
                        ++mixtures;
                    (void)setting.Record();
                });
            }
        });
    }
    constexpr int saves = 40;
    for (int i = 0; i < saves; ++i)
        EXPECT_TRUE(setting.Save(i % 2 ? first : second));
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mixtures, 0);
    // The save before Connect is not counted; each of the 40 later saves emits channel 3, giving
    // 120.
    EXPECT_EQ(changes, saves * 3);
}
