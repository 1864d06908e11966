#include <app/pages/PageTable.h>

#include <app/pages/BackupsPage.h>
#include <app/pages/ContactsPage.h>
#include <app/pages/DeviceManagePage.h>
#include <app/pages/DownloadPage.h>
#include <app/pages/MonitorPage.h>
#include <app/pages/RecordPage.h>
#include <app/pages/UserPage.h>
#include <app/pages/settings/SettingPage.h>
#include <app/shell/MainWindow.h>

namespace {

template <typename Page> TabPageBase* MakePage()
{
    return new Page();
}

} // namespace

MainWindowPages PageTable()
{
    MainWindowPages pages;
    pages.MakeMonitorPage = MakePage<MonitorPage>;
    pages.MakeRecordPage = MakePage<RecordPage>;
    pages.MakeUserPage = MakePage<UserPage>;
    pages.MakeSettingPage = MakePage<SettingPage>;
    pages.MakeContactsPage = MakePage<ContactsPage>;
    pages.MakeBackupsPage = MakePage<BackupsPage>;
    pages.MakeDeviceManagePage = MakePage<DeviceManagePage>;
    pages.MakeDownloadPage = MakePage<DownloadPage>;
    pages.ActivateRecordPage = [](TabPageBase* page) { static_cast<RecordPage*>(page)->OnActivated(); };
    pages.PlayPreviousRecord = [](TabPageBase* page) {
        static_cast<RecordPage*>(page)->PlayPreviousRecord();
    };
    pages.PlayNextRecord = [](TabPageBase* page) { static_cast<RecordPage*>(page)->PlayNextRecord(); };
    pages.ConnectDeviceSettingsRequested = [](TabPageBase* page, MainWindow* window) {
        static_cast<DeviceManagePage*>(page)->DeviceSettingsRequested.Connect(
            window, &MainWindow::OnDeviceSettingsRequested);
    };
    pages.ConnectChannelSettingsRequested = [](TabPageBase* page, MainWindow* window) {
        static_cast<MonitorPage*>(page)->ChannelSettingsRequested.Connect(
            window, &MainWindow::OnChannelSettingsRequested);
    };
    pages.ConnectDownloadsQueued = [](TabPageBase* page, MainWindow* window) {
        static_cast<RecordPage*>(page)->DownloadsQueued.Connect(window, &MainWindow::OnDownloadsQueued);
    };
    pages.SelectDevice = [](TabPageBase* page, int device) {
        static_cast<SettingPage*>(page)->SelectDevice(device);
    };
    pages.SelectChannel = [](TabPageBase* page, int device, int channel) {
        static_cast<SettingPage*>(page)->SelectChannel(device, channel);
    };
    return pages;
}
