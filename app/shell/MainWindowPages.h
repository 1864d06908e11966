#pragma once

#include <functional>

class MainWindow;
class TabPageBase;

// The main window's eight pages live in the layer above the shell, so the
// program hands the main window this table: a factory per page and the hooks
// through which the window and its pages reach each other. The main window
// never sees a page's class.
//
// Each factory makes its page with no parent; the main window names it and
// adds it to its tabs. Every factory is required; an empty hook does nothing.
struct MainWindowPages
{
    using Factory = std::function<TabPageBase*()>;

    // Called in the order of start-up: settings, device management, monitor,
    // record, online users, contacts, backups, downloads.
    Factory MakeMonitorPage;
    Factory MakeRecordPage;
    Factory MakeUserPage;
    Factory MakeSettingPage;
    Factory MakeContactsPage;
    Factory MakeBackupsPage;
    Factory MakeDeviceManagePage;
    Factory MakeDownloadPage;

    // The main window's requests, each with the page it is for: the record
    // page's OnActivated, PlayPreviousRecord and PlayNextRecord, and the
    // settings page's SelectDevice and SelectChannel.
    std::function<void(TabPageBase* recordPage)> ActivateRecordPage;
    std::function<void(TabPageBase* recordPage)> PlayPreviousRecord;
    std::function<void(TabPageBase* recordPage)> PlayNextRecord;
    std::function<void(TabPageBase* settingPage, int device)> SelectDevice;
    std::function<void(TabPageBase* settingPage, int device, int channel)> SelectChannel;

    // Connect a page's signal to the main window's slot of the same meaning:
    // the device management page's device-settings signal to
    // MainWindow::OnDeviceSettingsRequested, the monitor page's
    // ChannelSettingsRequested to MainWindow::OnChannelSettingsRequested and
    // the record page's DownloadsQueued to MainWindow::OnDownloadsQueued.
    std::function<void(TabPageBase* deviceManagePage, MainWindow* window)> ConnectDeviceSettingsRequested;
    std::function<void(TabPageBase* monitorPage, MainWindow* window)> ConnectChannelSettingsRequested;
    std::function<void(TabPageBase* recordPage, MainWindow* window)> ConnectDownloadsQueued;
};
