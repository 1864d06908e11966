/*
 * Checks WebDevice's starting state and how its setters and clear methods change fields and emit
 * signals. A Counter hooks one device signal with a direct connection, so every emission is
 * counted before the next assertion runs. Each test builds its own device from a folder and an ID,
 * so no state passes between tests.
 */
#include <app/device/WebDevice.h>

#include <gtest/gtest.h>

namespace {

// Counts emissions of a device signal, delivered at once.
struct Counter
{
    int Count = 0;
    Device* Sender = nullptr;
    // DirectConnection runs the slot inside the emitting call; a queued connection would leave
    // Count at zero when a test checks it right after the call.
    void Connect(JSignal<Device*>& signal)
    {
        signal.Connect(
            [this](Device* device) {
                ++Count;
                // Keeps only the last sender, which lets a test check that the device passes
                // itself as the signal argument.
                Sender = device;
            },
            DirectConnection);
    }
};

TEST(Device, StartsEmpty)
{
    WebDevice device("/tmp/Devices/ABC", "ABC");
    EXPECT_EQ(device.Folder, "/tmp/Devices/ABC");
    EXPECT_EQ(device.ID, "ABC");
    EXPECT_EQ(device.ConnectState, Disconnected);
    EXPECT_EQ(device.Port, 0);
    EXPECT_FALSE(device.ClockDeviation);
    EXPECT_EQ(device.Status.StorageStatus, 0);
    for (auto& channel : device.Status.ChannelStatus)
        EXPECT_EQ(channel.State, -1);
    EXPECT_TRUE(device.OperationMessages().IsEmpty());
}

TEST(Device, SetConnectStateEmitsOnlyOnChange)
{
    WebDevice device("/tmp/Devices/ABC", "ABC");
    Counter changes;
    changes.Connect(device.ConnectStateChanged);
    // The device starts Disconnected, so setting that same state must emit nothing.
    device.SetConnectState(Disconnected);
    EXPECT_EQ(changes.Count, 0);
    device.SetConnectState(Connecting);
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(changes.Sender, &device);
    device.SetConnectState(Connecting);
    EXPECT_EQ(changes.Count, 1);
    device.SetConnectState(LoginFailed);
    EXPECT_EQ(changes.Count, 2);
    EXPECT_EQ(device.ConnectState, LoginFailed);
}

TEST(Device, ClearStatusDataForgetsOnlyTheLineStates)
{
    WebDevice device("/tmp/Devices/ABC", "ABC");
    // Fills one channel's fields so the test can tell which ones ClearStatusData resets: only
    // State goes back to -1, while Ring, PhoneNumber and RecordCondition keep their values.
    device.Status.ChannelStatus[3] = {3, 2, 40, true, 4, 2, "5551234"};
    Counter changes;
    changes.Connect(device.ChannelStatusChanged);
    device.ClearStatusData();
    // One emission for the whole clear, not one per channel.
    EXPECT_EQ(changes.Count, 1);
    auto& channel = device.Status.ChannelStatus[3];
    EXPECT_EQ(channel.State, -1);
    EXPECT_EQ(channel.Ring, 2);
    EXPECT_EQ(channel.PhoneNumber, "5551234");
    EXPECT_EQ(channel.RecordCondition, 2);
}

TEST(Device, ClearOnlineUserDataEmptiesAndEmits)
{
    WebDevice device("/tmp/Devices/ABC", "ABC");
    device.OnlineUsers.Append({"admin", "10.0.0.2", "2024-05-03 14:07:09", "1.0"});
    Counter changes;
    changes.Connect(device.OnlineUsersChanged);
    device.ClearOnlineUserData();
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(device.OnlineUsers.Size(), 0);
}

TEST(Device, OperationMessagesKeepTheirOrder)
{
    WebDevice device("/tmp/Devices/ABC", "ABC");
    JList<JString> texts;
    texts.Append("one");
    texts.Append("two");
    texts.Append("three");
    device.SetOperationMessages(texts);
    // auto deduces a plain value, so this is a separate list that the later clear cannot change.
    auto copy = device.OperationMessages();
    ASSERT_EQ(copy.Size(), 3);
    EXPECT_EQ(copy[0], "one");
    EXPECT_EQ(copy[2], "three");
    device.ClearOperationMessages();
    EXPECT_TRUE(device.OperationMessages().IsEmpty());
}

} // namespace
