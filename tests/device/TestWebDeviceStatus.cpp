/*
 * Feeds JSON status messages to WebDevice::UpdateStatus and checks which of its two signals fire
 * and what lands in Status.ChannelStatus. Wire channel numbers are 1-based, are stored at the
 * number minus one, and are used only within the device's Channels count. A channel list raises
 * ChannelStatusChanged, and device fields such as IPaddress or StorageStatus raise
 * DeviceStatusChanged. A value of the wrong type stops the update: whatever was stored before it
 * stays, and no signal is raised.
 */
#include <app/device/WebDevice.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

struct StatusCase
{
    const char* Message;
    // Expected emissions of ChannelStatusChanged and DeviceStatusChanged after one UpdateStatus
    // call.
    int ChannelSignals;
    int DeviceSignals;
    // Channel 2's state afterwards (-1: never reported).
    int State;
};

class WebDeviceStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(WebDeviceStatus, AppliesAndAnnounces)
{
    const auto& param = GetParam();
    WebDevice device(JString(MakeTestFolder("Status")), "TESTRECORDER00000001");
    device.Channels = 4;
    int channelSignals = 0;
    int deviceSignals = 0;
    // The handlers only count emissions, and the checks read those counts right after UpdateStatus
    // returns.
    device.ChannelStatusChanged.Connect([&](Device*) { ++channelSignals; }, DirectConnection);
    device.DeviceStatusChanged.Connect([&](Device*) { ++deviceSignals; }, DirectConnection);
    device.UpdateStatus(param.Message);
    EXPECT_EQ(channelSignals, param.ChannelSignals);
    EXPECT_EQ(deviceSignals, param.DeviceSignals);
    EXPECT_EQ(device.Status.ChannelStatus[1].State, param.State);
}

// A fraction is cut to its integer part (7.9 gives 7) and true reads as 1. 4294967303 is 2^32 + 7
// and, like 1e300, fits no int, so the update stops before State is stored. An entry without
// Channel still raises the channel signal but stores nothing, and StorageFree alone raises neither
// signal.
INSTANTIATE_TEST_SUITE_P(
    Messages, WebDeviceStatus,
    testing::Values(StatusCase{R"({})", 0, 0, -1}, StatusCase{R"({"ChannelList":[]})", 1, 0, -1},
                    StatusCase{R"({"IPaddress":"10.0.0.2"})", 0, 1, -1},
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":7}],"StorageStatus":1})", 1, 1, 7},
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":7.9}]})", 1, 0, 7},
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":true}]})", 1, 0, 1},
                    // A wrong type ends the message: what came before it stays, nothing is announced.
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":5,"Ring":"x"}]})", 0, 0, 5},
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":4294967303}]})", 0, 0, -1},
                    StatusCase{R"({"ChannelList":[{"Channel":2,"State":1e300}]})", 0, 0, -1},
                    StatusCase{R"({"StorageFree":12})", 0, 0, -1}, StatusCase{R"([1,2])", 0, 0, -1},
                    StatusCase{R"({"ChannelList":[{"State":5}]})", 1, 0, -1},
                    StatusCase{"not json", 0, 0, -1}));

TEST(WebDeviceChannels, OnlyChannelsOfTheDeviceAreUsed)
{
    WebDevice device(JString(MakeTestFolder("Channels")), "TESTRECORDER00000001");
    device.Channels = 4;
    device.UpdateStatus(
        R"({"ChannelList":[{"Channel":0,"State":2},{"Channel":4,"State":3,"RecordCondition":99},)"
        R"({"Channel":5,"State":4},{"Channel":65,"State":5}]})");
    EXPECT_EQ(device.Status.ChannelStatus[3].State, 3);
    // Wire channel 4 is stored at index 3, and its Channel field is 0-based too; wire channels 0,
    // 5 and 65 fall outside 1 to 4 and are dropped.
    EXPECT_EQ(device.Status.ChannelStatus[3].Channel, 3);
    // Kept as the device said it, also where the language names no condition.
    EXPECT_EQ(device.Status.ChannelStatus[3].RecordCondition, 99);
    EXPECT_EQ(device.Status.ChannelStatus[4].State, -1);
    EXPECT_EQ(device.Status.ChannelStatus[0].State, -1);

    // A device of 64 lines: the first and the last take their own entries,
    // and no 65th is kept.
    device.Channels = 64;
    device.UpdateStatus(
        R"({"ChannelList":[{"Channel":1,"State":6,"Ring":2,"PhoneNumber":"101"},)"
        R"({"Channel":64,"State":7,"Ring":3,"PhoneNumber":"164"},{"Channel":65,"State":5}]})");
    const ChannelStatusData& first = device.Status.ChannelStatus[0];
    const ChannelStatusData& last = device.Status.ChannelStatus[63];
    EXPECT_EQ(std::tuple(first.Channel, first.State, first.Ring, first.PhoneNumber.StdString()),
              std::tuple(0, 6, 2, std::string("101")));
    EXPECT_EQ(std::tuple(last.Channel, last.State, last.Ring, last.PhoneNumber.StdString()),
              std::tuple(63, 7, 3, std::string("164")));
    // Index 62 stays unreported because only the listed channels are written.
    EXPECT_EQ(device.Status.ChannelStatus[62].State, -1);
}

} // namespace
