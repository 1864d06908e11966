#include "SettingPageSession.h"

#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/ChannelSettingPage.h>

#include <app/shell/DeviceTabBar.h>
#include <app/shell/PageHooks.h>

#include <viewkit/JButton.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTextBox.h>

// The settings page: the device tabs hand every selection to the sections,
// the bookmarks and the channel request scroll to a section.
namespace {

class SettingPageHost : public SettingPageSession
{
protected:
    int ScrollValue() const { return mPage->ScrollContainer()->VerticalScrollBar()->Value(); }
    std::string ShownMinimumRecordTime() const
    {
        return Find<BaseSettingPage>()->Box(BaseSettingPage::MinimumRecordTime)->Text().StdString();
    }
    void ExpectEverySectionShows(const Device* device)
    {
        for (SettingPageBase* section : mPage->Sections())
            EXPECT_EQ(section->CurrentDevice().get(), device) << section->mName.StdString();
    }
};

TEST_F(SettingPageHost, WithoutDevicesEmptyThenTheFirstRegisteredIsShown)
{
    BuildPage(ApplierLast);
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), -1);
    ExpectEverySectionShows(nullptr);
    EXPECT_FALSE(Find<BaseSettingPage>()->SaveButton()->Enabled());
    Recorder& recorder = AddRecorder("A");
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    ExpectEverySectionShows(recorder.device.get());
    EXPECT_EQ(ShownMinimumRecordTime(), "3");
}

// Each bookmark scrolls to the sum of the heights of the sections above
// its own: device information 420, base 450, time 300, channel 420, key control 330, network 360,
// users 480, record timing 360, scheduled restart 220, running log 450;
// the scroll bar stops the last ones at the end of its range.
TEST_F(SettingPageHost, BookmarksScrollToTheirSections)
{
    BuildPage(ApplierLast);
    const int offsets[] = {0, 420, 870, 1170, 1590, 1920, 2280, 2760, 3120, 3340};
    const JVector<JButton*>& buttons = mPage->Bookmarks()->Buttons();
    ASSERT_EQ(buttons.Size(), 10);
    EXPECT_EQ(buttons[3]->Text().StdString(), "Channel settings");
    // Back to the top first, so that every jump moves.
    for (int row : {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        SCOPED_TRACE(row);
        buttons[row]->mClicked(buttons[row]);
        const int maximum = mPage->ScrollContainer()->VerticalScrollBar()->Maximum();
        EXPECT_EQ(ScrollValue(), std::min(offsets[row], maximum));
    }
    EXPECT_LT(mPage->ScrollContainer()->VerticalScrollBar()->Maximum(), offsets[9]);
    EXPECT_GT(mPage->ScrollContainer()->VerticalScrollBar()->Maximum(), offsets[7]);
}

// As the main window asks when a line's menu asks for the line's settings.
TEST_F(SettingPageHost, SelectChannelShowsTheDevicesChannelSection)
{
    AddRecorder("A");
    Recorder& second = AddRecorder("B");
    SettingPageHooks& hooks = *mPage;
    hooks.SelectChannel(second.device, 5);
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 1);
    ExpectEverySectionShows(second.device.get());
    ChannelSettingPage* channels = mPage->ChannelPage();
    EXPECT_EQ(channels->ChannelSelector()->SelectedIndex(), 5);
    EXPECT_EQ(channels->ChannelSelector()->SelectedText().StdString(), "Channel-6");
    EXPECT_EQ(channels->Box(ChannelSettingPage::ChannelName)->Text().StdString(), "Line 6");
    EXPECT_EQ(ScrollValue(), 1170);
}

// A request that names a device removed meanwhile selects nothing.
TEST_F(SettingPageHost, RequestsForADeviceNoLongerRegisteredChangeNothing)
{
    Recorder& shown = AddRecorder("A");
    Recorder& gone = AddRecorder("B");
    const std::shared_ptr<Device> held = gone.device;
    Unregister(gone);
    Settle();
    SettingPageHooks& hooks = *mPage;
    hooks.SelectDevice(held);
    hooks.SelectChannel(held, 5);
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    ExpectEverySectionShows(shown.device.get());
    EXPECT_EQ(mPage->ChannelPage()->ChannelSelector()->SelectedIndex(), 0);
    EXPECT_EQ(ScrollValue(), 0);
    // The device still registered is selected by the same requests.
    hooks.SelectDevice(shown.device);
    hooks.SelectChannel(shown.device, 5);
    EXPECT_EQ(mPage->ChannelPage()->ChannelSelector()->SelectedIndex(), 5);
    EXPECT_EQ(ScrollValue(), 1170);
}

TEST_F(SettingPageHost, ADeviceGoingOfflineClearsOnlyItsOwnPages)
{
    Recorder& shown = AddRecorder("A");
    Recorder& other = AddRecorder("B");
    ASSERT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    LogOut(other);
    Settle();
    EXPECT_EQ(ShownMinimumRecordTime(), "3");
    EXPECT_TRUE(Find<BaseSettingPage>()->SaveButton()->Enabled());
    LogOut(shown);
    Settle();
    EXPECT_EQ(ShownMinimumRecordTime(), "");
    EXPECT_FALSE(Find<BaseSettingPage>()->SaveButton()->Enabled());
}

TEST_F(SettingPageHost, RemovingAnEarlierDeviceKeepsTheDeviceShown)
{
    Recorder& first = AddRecorder("A");
    Recorder& second = AddRecorder("B");
    mPage->DeviceTabs()->SelectDevice(1);
    Unregister(first);
    Settle();
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    ExpectEverySectionShows(second.device.get());
    EXPECT_EQ(ShownMinimumRecordTime(), "3");
    // Removing the shown one leaves nothing shown.
    Unregister(second);
    Settle();
    ExpectEverySectionShows(nullptr);
    EXPECT_EQ(ShownMinimumRecordTime(), "");
}

} // namespace
