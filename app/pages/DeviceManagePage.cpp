/*
 * Builds the device page in two halves: a header panel over a grid of registered devices, then a
 * header panel with the scan and create buttons over a grid of found devices, with a progress bar
 * inside the scan grid. The device manager's signals drive both grids and the bar, while the page
 * only asks the manager to scan, register or unregister. Both ways of registering pass through the
 * register dialog and then ReportRegistration.
 */
#include <app/pages/DeviceManagePage.h>

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/pages/RowMenu.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JGridList.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JProgressBar.h>

#include <utility>

namespace {

// One pixel of border on a single side, shared by both header panels and the registered list so
// the two halves are parted by a line.
constexpr JMargin BottomLine{0, 1, 0, 0};

template <typename Widget> Widget* MakeNamed(JWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->mName = name;
    return widget;
}

} // namespace

// Widgets are made first and every signal is connected last, so no handler can run before the
// members it touches are set.
DeviceManagePage::DeviceManagePage() : TabPageBase(WithoutTabButton)
{
    mPanel1 = MakeNamed<JWidget>(this, "Panel1");
    mPanel1->SetBorder(BottomLine);
    mPanel2 = MakeNamed<JWidget>(this, "Panel2");
    mPanel2->SetBorder(BottomLine);
    mLabel1 = MakeNamed<JLabel>(mPanel1, "Label1");
    mLabel1->SetGeometry({10, 0, 209, 39});
    mLabel2 = MakeNamed<JLabel>(mPanel2, "Label2");
    mLabel2->SetGeometry({10, 0, 209, 39});
    // Drawn in the accent, which the skin's pass by kind would undo.
    Skin::SkipAutoApply(mLabel1);
    Skin::SkipAutoApply(mLabel2);
    mScanButton = MakeImageButton(mPanel2, {84, 12, 101, 26}, Resources::ScanDeviceButton);
    mCreateButton = MakeImageButton(mPanel2, {110, 12, 124, 26}, Resources::CreateDeviceButton);

    mRegisteredGridList = MakeNamed<JGridList>(this, "RegisteredGridList");
    mRegisteredGridList->SetModel(&mRegisteredModel);
    mRegisteredGridList->SetBorder(BottomLine);
    // Two entries in RegisteredMenuItem order, settings then unregister; the scan list's menu has
    // the single register entry.
    mRegisteredMenu = new RowMenu(this, mRegisteredGridList, RegisteredItemCount);
    mScanDeviceGridList = MakeNamed<JGridList>(this, "ScanDeviceGridList");
    mScanDeviceGridList->SetModel(&mScanDeviceModel);
    mScanDeviceMenu = new RowMenu(this, mScanDeviceGridList, 1);
    // A child of the scan grid, so Relayout places it in the grid's coordinates; hidden until a
    // scan reports a value other than 100.
    mScanProgress = new JProgressBar(mScanDeviceGridList);
    mScanProgress->SetGeometry({0, 0, 299, 14});
    mScanProgress->SetRadius(5);
    mScanProgress->SetVisible(false);
    mRegisterWindow = new RegisterDeviceWindow(this);

    DeviceManager& devices = DeviceManager::Instance();
    devices.ScanProgressChanged.Connect(this, &DeviceManagePage::OnScanProgress);
    devices.FoundDevicesChanged.Connect(mScanDeviceGridList, &JGridList::UpdateModel);
    devices.DevicesChanged.Connect(mRegisteredGridList, &JGridList::UpdateModel);
    Skin::Instance()->Changed.Connect(this, &DeviceManagePage::OnSkinChanged);
    mScanButton->mClicked.Connect(this, &DeviceManagePage::OnScanButtonClicked);
    mCreateButton->mClicked.Connect(this, &DeviceManagePage::OnCreateDeviceButtonClicked);
    mRegisteredGridList->mRowRightPressed.Connect(this, &DeviceManagePage::OnRegisteredGridListRightClicked);
    mScanDeviceGridList->mRowRightPressed.Connect(this, &DeviceManagePage::OnScanDeviceGridListRightClicked);
    mRegisteredGridList->mRowDoubleClicked.Connect(this,
                                                   &DeviceManagePage::OnRegisteredGridListRowDoubleClicked);
    mScanDeviceGridList->mRowDoubleClicked.Connect(this,
                                                   &DeviceManagePage::OnScanDeviceGridListRowDoubleClicked);
    mRegisteredMenu->mItemClicked.Connect(this, &DeviceManagePage::OnRegisteredGridListMenuClicked);
    mScanDeviceMenu->mItemClicked.Connect(this, &DeviceManagePage::OnScanDeviceGridListMenuClicked);
}

DeviceManagePage::~DeviceManagePage() = default;

// Worked through for a page 700 by 479: a = (479 - 79) / 2 = 200, so the first panel takes y 0 to
// 39, the registered list 40 to 239, the second panel 240 to 279 and the scan list 280 to 479; the
// bar sits at x 200, y 92 inside the scan list.
void DeviceManagePage::Relayout()
{
    const JRect& page = Geometry();
    const int w = page.right - page.left;
    const int h = page.bottom - page.top;
    const int a = (h - 79) / 2;
    mPanel1->SetGeometry({1, 0, w, 39});
    mRegisteredGridList->SetGeometry({1, 40, w, a + 39});
    mPanel2->SetGeometry({1, a + 40, w, a + 79});
    mScanDeviceGridList->SetGeometry({1, a + 80, w, 2 * a + 79});
    const int x = (w - 300) / 2;
    const int y = (a - 15) / 2;
    mScanProgress->SetGeometry({x, y, x + 299, y + 14});
}

void DeviceManagePage::OnScanButtonClicked(JButton*)
{
    DeviceManager::Instance().ScanDevice();
}

// Any value but 100 shows the bar, 0 included; 100 marks the scan finished and hides it.
void DeviceManagePage::OnScanProgress(int progress)
{
    mScanProgress->SetValue(progress);
    mScanProgress->SetVisible(progress != 100);
}

void DeviceManagePage::OnCreateDeviceButtonClicked(JButton*)
{
    // An empty ID leaves the operator to type one in; a cancelled dialog registers nothing.
    if (!mRegisterWindow->Exec(""))
        return;
    ReportRegistration(
        DeviceManager::Instance().RegisterDevice(mRegisterWindow->Name(), mRegisterWindow->ID()));
}

void DeviceManagePage::RegisterFoundDevice(int row)
{
    const auto& found = DeviceManager::Instance().FoundDevices;
    // The row comes from a double click or the selection and may be -1 or past a list that has
    // shrunk.
    if (row < 0 || size_t(row) >= found.size())
        return;
    // A copy: the found list may change while the dialog runs.
    const FoundDeviceInfo info = found[size_t(row)]->Info;
    // The found ID is handed in for the operator to keep, and the copied info goes to the manager
    // whole.
    if (!mRegisterWindow->Exec(info.ID))
        return;
    ReportRegistration(DeviceManager::Instance().RegisterDevice(mRegisterWindow->Name(), info));
}

void DeviceManagePage::ReportRegistration(bool registered)
{
    // The dialog has ruled out every other reason before it closed.
    if (!registered)
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("DeviceInfoNotSaved"));
}

void DeviceManagePage::OnRegisteredGridListRightClicked(int row)
{
    if (row >= 0)
        mRegisteredMenu->ShowAtCursor({true, true});
}

void DeviceManagePage::OnScanDeviceGridListRightClicked(int row)
{
    if (row >= 0)
        mScanDeviceMenu->ShowAtCursor({true});
}

void DeviceManagePage::OnRegisteredGridListRowDoubleClicked(int row)
{
    if (std::shared_ptr<Device> device = RegisteredModel::DeviceAt(row))
        DeviceSettingsRequested(std::move(device));
}

void DeviceManagePage::OnScanDeviceGridListRowDoubleClicked(int row)
{
    RegisterFoundDevice(row);
}

void DeviceManagePage::OnRegisteredGridListMenuClicked(JMenuItem* item)
{
    // The list drops its selection whenever its rows change.
    const int row = mRegisteredGridList->SelectedRow();
    // Looked up by the row the grid has selected at click time, not the row right-clicked; with
    // nothing selected the device is null and the click is dropped.
    std::shared_ptr<Device> device = RegisteredModel::DeviceAt(row);
    if (!device)
        return;
    switch (mRegisteredMenu->IndexOf(item)) {
    case SettingsItem:
        DeviceSettingsRequested(std::move(device));
        break;
    case UnregisterItem:
        DeviceManager::Instance().UnregisterDevice(row);
        break;
    default:
        break;
    }
}

void DeviceManagePage::OnScanDeviceGridListMenuClicked(JMenuItem* item)
{
    if (mScanDeviceMenu->IndexOf(item) == 0)
        RegisterFoundDevice(mScanDeviceGridList->SelectedRow());
}

void DeviceManagePage::OnSkinChanged()
{
    // The accent goes to the widgets kept out of the skin's automatic pass and to the buttons'
    // backgrounds.
    const JColor accent = Skin::Instance()->AccentColor;
    for (JWidget* panel : {mPanel1, mPanel2})
        panel->SetBorderColor(accent);
    for (JLabel* label : {mLabel1, mLabel2})
        label->SetForeColor(accent);
    for (JImageButton* button : {mScanButton, mCreateButton})
        button->SetBackColor(accent);
}
