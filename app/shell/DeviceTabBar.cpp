/*
 * Keeps one button per registered device, plus an optional "All" button created first, and lays
 * out every button child from left to right. mDeviceButtons and mTabDevices are parallel lists
 * indexed like the manager's list: a registration appends to both, and a removal erases the same
 * index from both and then clears or shifts the selection. The selection is only an index;
 * SelectDevice moves the bottom line between buttons and emits the index signal, then the device
 * signal. FitTab sets a tab's width when it is created or its text changes, and ReLayout only
 * moves the tabs.
 */
#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JFontMetrics.h>

namespace {

constexpr int FirstTabLeft = 25;
constexpr int TabGap = 10;
// Room around the text inside a tab.
constexpr int TabTextMargin = 10;
constexpr int SelectedLine = 2;

} // namespace

DeviceTabBar::DeviceTabBar(JWidget* parent, AllTabMode mode) : JWidget(parent)
{
    Skin::SkipAutoApply(this);
    if (mode == WithAllTab)
        mAllButton = AddTab(Language::Instance()->TranslateWord("All"));
    DeviceManager& devices = DeviceManager::Instance();
    devices.DeviceRegistered.Connect(this, &DeviceTabBar::OnDeviceRegistered);
    devices.DeviceUnregistered.Connect(this, &DeviceTabBar::OnDeviceUnregistered);
    Skin::Instance()->Changed.Connect(this, &DeviceTabBar::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &DeviceTabBar::OnLanguageChanged);
}

JButton* DeviceTabBar::AddTab(const JString& text)
{
    auto* button = new JButton(this);
    button->SetText(text);
    FitTab(button);
    ColourTab(button);
    button->mClicked.Connect(this, &DeviceTabBar::OnTabClicked);
    return button;
}

void DeviceTabBar::FitTab(JButton* button) const
{
    // The width is the text's width plus the margin. Text spanning 0..39 gives 40 + 10 = 50, so
    // the tab covers left..left+49 at the bar's full height; ReLayout sets its left edge later.
    JRect text = JFontMetrics(Font()).BoundingRect(button->Text(), true);
    int width = text.right - text.left + 1 + TabTextMargin;
    JRect place = button->Geometry();
    button->SetGeometry({place.left, 0, place.left + width - 1, Height() - 1});
}

void DeviceTabBar::ColourTab(JButton* button) const
{
    const Skin* skin = Skin::Instance();
    button->SetForeColor(skin->ForeColor);
    button->SetForeColorHovering(skin->AccentColor);
    button->SetBorderColor(skin->AccentColor);
    button->SetBorderColorHovering(skin->AccentColor);
}

JButton* DeviceTabBar::TabOf(int index) const
{
    // Tested first: INT_MAX would fail the range check below. Without an "All" tab this returns
    // null.
    if (index == AllDevices)
        return mAllButton;
    return index >= 0 && index < mDeviceButtons.Size() ? mDeviceButtons[index] : nullptr;
}

void DeviceTabBar::SelectDevice(int index)
{
    // Choosing the selected tab again emits nothing.
    if (index == mSelectedIndex)
        return;
    // TabOf gives null for -1 or a stale index, so nothing is unmarked or marked for those.
    if (JButton* previous = TabOf(mSelectedIndex))
        previous->SetBorder({});
    mSelectedIndex = index;
    if (JButton* selected = TabOf(index))
        selected->SetBorder({.bottom = SelectedLine});
    SelectedIndexChanged(index);
    SelectedDeviceChanged(SelectedDevice());
}

bool DeviceTabBar::SelectDevice(const std::shared_ptr<Device>& device)
{
    // A null device never enters the loop. An expired weak pointer locks to null and cannot match
    // a live device.
    for (size_t index = 0; device && index < mTabDevices.size(); ++index) {
        if (mTabDevices[index].lock() == device) {
            SelectDevice(int(index));
            return true;
        }
    }
    return false;
}

std::shared_ptr<Device> DeviceTabBar::SelectedDevice() const
{
    // This range check also turns AllDevices (INT_MAX) into null.
    if (mSelectedIndex < 0 || size_t(mSelectedIndex) >= mTabDevices.size())
        return nullptr;
    // Checked against the manager again rather than trusting the weak pointer alone.
    return DeviceManager::Instance().Registered(mTabDevices[size_t(mSelectedIndex)].lock().get());
}

void DeviceTabBar::OnTabClicked(JButton* button)
{
    int index = button == mAllButton ? AllDevices : mDeviceButtons.IndexOf(button);
    if (index != mSelectedIndex)
        SelectDevice(index);
}

void DeviceTabBar::OnDeviceRegistered(Device* device)
{
    // Both lists grow together, so index i names the same device in each.
    mDeviceButtons.Append(AddTab(device->NameCopy()));
    mTabDevices.push_back(DeviceManager::Instance().Registered(device));
    ReLayout();
}

void DeviceTabBar::OnDeviceUnregistered(int index)
{
    if (index < 0 || index >= mDeviceButtons.Size())
        return;
    // The button and the device at the same index leave together, which keeps the two lists
    // aligned.
    delete mDeviceButtons[index];
    mDeviceButtons.Erase(index);
    if (size_t(index) < mTabDevices.size())
        mTabDevices.erase(mTabDevices.begin() + index);
    // Example: with tab 3 selected, removing tab 1 makes the selection 2 and emits both signals
    // again. Removing tab 3 emits -1 and null. AllDevices never shifts.
    if (index == mSelectedIndex) {
        SelectDevice(-1);
    } else if (index < mSelectedIndex && mSelectedIndex != AllDevices) {
        // The tabs behind moved forward: the same tab stays marked, and the
        // page learns the index it now has.
        --mSelectedIndex;
        SelectedIndexChanged(mSelectedIndex);
        SelectedDeviceChanged(SelectedDevice());
    }
    ReLayout();
}

void DeviceTabBar::OnSkinChanged()
{
    SetBorderColor(Skin::Instance()->BorderColor);
    // The "All" tab is recoloured too, since every button child is walked.
    for (JObject* child : Children()) {
        if (auto* button = dynamic_cast<JButton*>(child))
            ColourTab(button);
    }
}

void DeviceTabBar::OnLanguageChanged()
{
    // Only the "All" tab's text depends on the language.
    if (mAllButton == nullptr)
        return;
    mAllButton->SetText(Language::Instance()->TranslateWord("All"));
    FitTab(mAllButton);
    ReLayout();
}

bool DeviceTabBar::Event(JEvent* event)
{
    // Tabs take the bar's height, so a resize places them again.
    if (event->Type() == JEvent::Resize)
        ReLayout();
    return JWidget::Event(event);
}

void DeviceTabBar::ReLayout()
{
    // Example: widths 50 and 70 give tabs at 25..74 and 85..154.
    int x = FirstTabLeft;
    for (JObject* child : Children()) {
        auto* button = dynamic_cast<JButton*>(child);
        if (button == nullptr)
            continue;
        int width = button->Width();
        button->SetGeometry({x, 0, x + width - 1, Height() - 1});
        x += width + TabGap;
    }
}
