#pragma once

#include <app/shell/PageHooks.h>
#include <app/shell/TabPageBase.h>

#include <corekit/JVector.h>

#include <memory>

class BookmarkBar;
class ChannelSettingPage;
class Device;
class DeviceTabBar;
class JScrollContainer;
class SettingPageBase;

// The settings of one registered device at a time: the device tabs choose
// the device, the bookmarks on the left jump to a section, and the sections
// stand one below the other in a scrolled column. Every selection of a
// device is handed to each section in their order.
class SettingPage : public TabPageBase, public SettingPageHooks
{
public:
    SettingPage();
    ~SettingPage() override;

    // Selects the device's tab; the selection then reaches every section.
    void SelectDevice(const std::shared_ptr<Device>& device) override;
    // Selects the device, then the channel on the channel section, and
    // scrolls to that section; nothing for a device no longer registered.
    void SelectChannel(const std::shared_ptr<Device>& device, int channel) override;
    // Sets the scrolled column's height to the sections' heights.
    void UpdateScrollContainer();

    void OnSelectedDeviceChanged(std::shared_ptr<Device> device);
    void OnDeviceRegistered(Device* device);
    // Scrolls so that the section of that row starts at the top, as far as
    // the scroll range allows.
    void OnBookmarkClicked(int row);

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }
    BookmarkBar* Bookmarks() const { return mBookmarks; }
    JScrollContainer* ScrollContainer() const { return mScrollContainer; }
    const JVector<SettingPageBase*>& Sections() const { return mSections; }
    ChannelSettingPage* ChannelPage() const { return mChannelPage; }
    // The sum of the heights of the sections above that row.
    int SectionOffset(int row) const;

private:
    // The scroll bar clamps the offset to its range.
    void ScrollTo(int offset);

    DeviceTabBar* mDeviceTabs = nullptr;
    BookmarkBar* mBookmarks = nullptr;
    JScrollContainer* mScrollContainer = nullptr;
    JWidget* mContent = nullptr;
    JVector<SettingPageBase*> mSections;
    ChannelSettingPage* mChannelPage = nullptr;
};
