#pragma once

#include <corekit/JSignal.h>
#include <corekit/JVector.h>
#include <viewkit/JWidget.h>

#include <climits>
#include <memory>
#include <vector>

class Device;
class JButton;

// The row of device tabs above a page that works on one registered device at
// a time: one tab per device, named by the device's name when it registered,
// in the device manager's order, and optionally a leading "All" tab. It
// follows the manager's registrations and removals by itself, marks the
// chosen tab with a bottom line in the accent colour, and hands its page the
// chosen device itself (and its index, which shifts when an earlier device
// goes). It colours itself; the skin's Apply leaves it alone.
class DeviceTabBar : public JWidget
{
public:
    enum AllTabMode
    {
        WithoutAllTab,
        WithAllTab,
    };
    // The index that the "All" tab stands for.
    static constexpr int AllDevices = INT_MAX;

    DeviceTabBar(JWidget* parent, AllTabMode mode);

    // Marks the tab and emits SelectedIndexChanged when the index differs from
    // the selected one; an index that names no tab marks nothing.
    void SelectDevice(int index);
    // Selects the device's tab as above; false, selecting nothing, when the
    // device has no tab (it is not, or no longer, registered).
    [[nodiscard]] bool SelectDevice(const std::shared_ptr<Device>& device);
    // -1 none, a device's index in the manager's list, or AllDevices.
    int SelectedIndex() const { return mSelectedIndex; }
    // The device of the selected tab; null for none, the "All" tab, or a
    // device no longer registered.
    std::shared_ptr<Device> SelectedDevice() const;
    JButton* AllButton() const { return mAllButton; }
    const JVector<JButton*>& DeviceButtons() const { return mDeviceButtons; }

    void OnDeviceRegistered(Device* device);
    // The removed device's index, before it left the manager's list.
    void OnDeviceUnregistered(int index);
    void OnSkinChanged();
    void OnLanguageChanged();

    // The newly selected index; -1 after the selected device was removed.
    JSignal<int> SelectedIndexChanged;
    // Emitted with SelectedIndexChanged: SelectedDevice() then.
    JSignal<std::shared_ptr<Device>> SelectedDeviceChanged;

    bool Event(JEvent* event) override;

private:
    JButton* AddTab(const JString& text);
    void ColourTab(JButton* button) const;
    void FitTab(JButton* button) const;
    JButton* TabOf(int index) const;
    void OnTabClicked(JButton* button);
    void ReLayout();

    int mSelectedIndex = -1;
    JButton* mAllButton = nullptr;
    JVector<JButton*> mDeviceButtons;
    // The device of each device tab, in the same order.
    std::vector<std::weak_ptr<Device>> mTabDevices;
};
