#pragma once

#include <app/pages/RegisteredModel.h>
#include <app/pages/ScanDeviceModel.h>
#include <app/shell/PageHooks.h>
#include <app/shell/TabPageBase.h>

#include <corekit/JSignal.h>

class JButton;
class JGridList;
class JImageButton;
class JLabel;
class JMenuItem;
class JProgressBar;
class RegisterDeviceWindow;
class RowMenu;

// The registered devices above, the devices a scan of the local network
// found below. The operator scans, registers a found device or one typed in
// by ID, unregisters a device (its folder goes with it, without a question)
// and asks for a device's settings. The page holds no copy of either list:
// its models read the device manager's.
class DeviceManagePage : public TabPageBase, public DeviceManagePageHooks
{
public:
    DeviceManagePage();
    ~DeviceManagePage() override;

    // The two headers and lists share the height; the scan progress sits
    // centred in the scan list.
    void Relayout() override;

    void OnScanButtonClicked(JButton* button);
    void OnCreateDeviceButtonClicked(JButton* button);
    void OnScanProgress(int progress);
    void OnRegisteredGridListRightClicked(int row);
    void OnScanDeviceGridListRightClicked(int row);
    void OnRegisteredGridListRowDoubleClicked(int row);
    void OnScanDeviceGridListRowDoubleClicked(int row);
    void OnRegisteredGridListMenuClicked(JMenuItem* item);
    void OnScanDeviceGridListMenuClicked(JMenuItem* item);
    void OnSkinChanged();

    JImageButton* ScanButton() const { return mScanButton; }
    JImageButton* CreateButton() const { return mCreateButton; }
    JGridList* RegisteredGridList() const { return mRegisteredGridList; }
    JGridList* ScanDeviceGridList() const { return mScanDeviceGridList; }
    RowMenu* RegisteredGridListMenu() const { return mRegisteredMenu; }
    RowMenu* ScanDeviceGridListMenu() const { return mScanDeviceMenu; }
    JProgressBar* ScanProgress() const { return mScanProgress; }
    RegisterDeviceWindow* RegisterWindow() const { return mRegisterWindow; }
    RegisteredModel& Registered() { return mRegisteredModel; }
    ScanDeviceModel& ScanDevices() { return mScanDeviceModel; }

private:
    enum RegisteredMenuItem
    {
        SettingsItem,
        UnregisterItem,
        RegisteredItemCount
    };

    // Registers found entry `row` once the operator has named it.
    void RegisterFoundDevice(int row);
    // A failure tip when the device's file could not be written.
    void ReportRegistration(bool registered);

    JWidget* mPanel1 = nullptr;
    JWidget* mPanel2 = nullptr;
    JLabel* mLabel1 = nullptr;
    JLabel* mLabel2 = nullptr;
    JImageButton* mScanButton = nullptr;
    JImageButton* mCreateButton = nullptr;
    JGridList* mRegisteredGridList = nullptr;
    JGridList* mScanDeviceGridList = nullptr;
    RowMenu* mRegisteredMenu = nullptr;
    RowMenu* mScanDeviceMenu = nullptr;
    JProgressBar* mScanProgress = nullptr;
    RegisterDeviceWindow* mRegisterWindow = nullptr;
    RegisteredModel mRegisteredModel;
    ScanDeviceModel mScanDeviceModel;
};
