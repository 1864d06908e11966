/*
 * Builds the settings tab: a device tab header, a bookmark bar made from the table's places, and a
 * scrolled column holding one section for each table entry. Sections are created in table order
 * and dock to the top, so each stands below the one before. A device chosen in the tabs is passed
 * to every section through SetDevice. A bookmark click or a channel selection scrolls to a
 * section's offset, the summed heights of the sections above it, and the column's minimum height
 * is the sum of all of them, so the scroll range covers every section.
 */
#include <app/pages/settings/SettingPage.h>

#include <app/device/DeviceManager.h>
#include <app/pages/DeviceTabHeader.h>
#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/ChannelSettingPage.h>
#include <app/pages/settings/DeviceInfoPage.h>
#include <app/pages/settings/KeyControlSettingPage.h>
#include <app/pages/settings/NetworkSettingPage.h>
#include <app/pages/settings/RecordTimingSettingPage.h>
#include <app/pages/settings/RunningLogPage.h>
#include <app/pages/settings/ScheduledRestartSettingPage.h>
#include <app/pages/settings/TimeSettingPage.h>
#include <app/pages/settings/UserSettingPage.h>
#include <app/shell/Resources.h>

#include <viewkit/JContainer.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>

namespace {

// The sections in their order, each with its place among the settings
// sections, which names its bookmark: 0 device information, 1 base, 2 time,
// 3 channel, 4 key control, 5 network, 6 users, 7 record timing, 8 scheduled
// restart, 9 running log.
struct Section
{
    int place;
    SettingPageBase* (*make)(JWidget* parent);
};

template <typename Page> SettingPageBase* MakeSection(JWidget* parent)
{
    return new Page(parent);
}

// Table order sets the bookmark order, the order of sections down the column and the order in
// which they receive a device; bookmark row i is section i, which is what lets SectionOffset(row)
// land on it.
constexpr Section SectionTable[] = {
    {0, MakeSection<DeviceInfoPage>},
    {1, MakeSection<BaseSettingPage>},
    {2, MakeSection<TimeSettingPage>},
    {3, MakeSection<ChannelSettingPage>},
    {4, MakeSection<KeyControlSettingPage>},
    {5, MakeSection<NetworkSettingPage>},
    {6, MakeSection<UserSettingPage>},
    {7, MakeSection<RecordTimingSettingPage>},
    {8, MakeSection<ScheduledRestartSettingPage>},
    {9, MakeSection<RunningLogPage>},
};

// The vertical scroll bar's single step, set on it below.
constexpr int ScrollStep = 30;

} // namespace

SettingPage::SettingPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::SettingTabNormal);
    SetTabButtonImageSelected(Resources::SettingTabSelected);
    SetPadding({.right = 20});
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);

    JVector<int> places;
    for (const Section& section : SectionTable)
        places.Append(section.place);
    mBookmarks = new BookmarkBar(this, places);
    mBookmarks->SetDock(JDockLeft);
    mBookmarks->SetGeometry({0, 0, BookmarkBar::BarWidth - 1, 0});

    mScrollContainer = new JScrollContainer(this);
    mScrollContainer->mName = "ScrollContainer";
    mScrollContainer->SetDock(JDockFill);
    mScrollContainer->VerticalScrollBar()->SetSingleStep(ScrollStep);
    mContent = new JContainer();
    mScrollContainer->SetScrollableContent(mContent);

    mDeviceTabs->SelectedDeviceChanged.Connect(this, &SettingPage::OnSelectedDeviceChanged);
    mBookmarks->BookmarkClicked.Connect(this, &SettingPage::OnBookmarkClicked);
    // The loop also picks the channel section out of the table by its type; SelectChannel relies
    // on it being found.
    for (const Section& section : SectionTable) {
        SettingPageBase* page = section.make(mContent);
        mSections.Append(page);
        if (auto* channelPage = dynamic_cast<ChannelSettingPage*>(page))
            mChannelPage = channelPage;
    }
    // After every section and the tab bar: they hear of a new device first.
    DeviceManager::Instance().DeviceRegistered.Connect(this, &SettingPage::OnDeviceRegistered);
    // Run once every section exists, since the height is the sum of all of them.
    UpdateScrollContainer();
}

SettingPage::~SettingPage() = default;

void SettingPage::SelectDevice(const std::shared_ptr<Device>& device)
{
    (void)mDeviceTabs->SelectDevice(device);
}

void SettingPage::SelectChannel(const std::shared_ptr<Device>& device, int channel)
{
    // SelectDevice fails for a device the tabs no longer hold, and then neither the channel nor
    // the scroll changes.
    if (!mDeviceTabs->SelectDevice(device))
        return;
    mChannelPage->SelectChannel(channel);
    // The channel section is table row 3, so the offset is the summed heights of rows 0 to 2.
    ScrollTo(SectionOffset(mSections.IndexOf(mChannelPage)));
}

void SettingPage::UpdateScrollContainer()
{
    mContent->SetMinimumSize({0, SectionOffset(mSections.Size())});
    mScrollContainer->RequestRelayout(false);
}

void SettingPage::OnSelectedDeviceChanged(std::shared_ptr<Device> device)
{
    for (SettingPageBase* section : mSections)
        section->SetDevice(device);
}

void SettingPage::OnDeviceRegistered(Device*)
{
    // The first device to register is selected only when no tab is selected yet; an existing
    // choice stands.
    if (mDeviceTabs->SelectedIndex() == -1)
        mDeviceTabs->SelectDevice(0);
}

void SettingPage::OnBookmarkClicked(int row)
{
    ScrollTo(SectionOffset(row));
}

void SettingPage::ScrollTo(int offset)
{
    // A page shown a moment ago waits for its layout, and the scroll range
    // with it: lay it out now, from the tabs down.
    if (auto* tabs = dynamic_cast<JContainer*>(ParentWidget()))
        tabs->Relayout();
    // Laid out from the outside in, so each level works within the size its parent has just set;
    // the value is set last so that the range already includes the offset.
    Relayout();
    mScrollContainer->Relayout();
    mScrollContainer->VerticalScrollBar()->SetValue(offset);
}

int SettingPage::SectionOffset(int row) const
{
    int offset = 0;
    // Row 0 gives 0 and a row past the end gives the whole height: sections of height 450 and 220
    // give 670 for row 2.
    for (int index = 0; index < row && index < mSections.Size(); ++index)
        offset += mSections[index]->Height();
    return offset;
}
