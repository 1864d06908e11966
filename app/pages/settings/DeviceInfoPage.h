#pragma once

#include <app/pages/settings/SettingPageBase.h>

class JItemList;

// Who the device shown is, how the application reaches it and how it is
// doing: identity, connection parameters, connection state, the storage,
// clock and line indicators, and the newest firmware published for its
// model. The operator logs in or out, saves the name and connection
// parameters to the device's folder, and upgrades the firmware online or
// from a file; an upgrade ends with a reboot request.
//
// Unlike the other sections it shows its device in every connection state,
// and each widget has its own enabling rule. Logging in and out and saving
// write the device's login members under its request mutex, so they run
// behind the wait window like every request. A save that cannot be written
// leaves the device's members as they were saved.
class DeviceInfoPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 420;

    explicit DeviceInfoPage(JWidget* parent);
    ~DeviceInfoPage() override;

    void OnLanguageChanged();
    void OnFirmwareVersionInfoChanged(Device* device);
    // A login that failed, of any device, says why in a tip: its section
    // may not be in view.
    void OnDeviceLoginFailed(Device* device);
    // A connection the client ended and renews, of any device, says why in
    // a tip, once; the section shows the reason while it stands.
    void OnConnectionDropped(Device* device);
    void UpdateDeviceRunningStatus(Device* device);
    void OnLoginButtonClicked(JButton* button);
    void OnSaveButtonClicked(JButton* button);
    void OnOnlineUpgradeButtonClicked(JButton* button);
    void OnManualUpgradeButtonClicked(JButton* button);

    enum Slot
    {
        StateValue,
        StorageValue,
        ClockValue,
        LineValue,
        ModelValue,
        ChannelsValue,
        VersionValue,
        LatestVersionValue,
        NameBox,
        IdBox,
        AddressBox,
        PortBox,
        UserNameBox,
        PasswordBox,
        SavePasswordCheck,
        AutoLoginCheck,
        OnlineUpgrade,
        ManualUpgrade,
        Login,
        Save,
        // Why the client ended the connection and logs in again, while it
        // does: the whole reason, across the section below its buttons.
        DropReasonValue,
    };

    JItemList* ChangeList() const { return mChangeList; }

    enum class Word
    {
        Login,
        Logout,
        Disconnected,
        Connecting,
        Connected,
        Normal,
        Abnormal,
    };

protected:
    void Fill(Device& device) override;
    void Clear() override;
    void FollowDevice(Device& device) override;

private:
    void ShowDeviceProperty(Device* device);
    void ShowDeviceConnectParameter(Device* device);
    void ShowDeviceConnectState(Device* device);
    void ShowFirmwareVersionInfo(Device* device);
    void UpdateOnlineUpgradeState();
    void OnAutoLoginToggled(bool checked);
    // The port box as a port; a tip naming the field when it holds none.
    [[nodiscard]] bool ReadPort(int& port);
    bool NewerFirmware() const;

    JItemList* mChangeList = nullptr;
    // The login button's word; it is not in the language files' dictionary,
    // whose texts would overwrite the state's word on a language change.
    Word mLoginWord = Word::Login;
};
