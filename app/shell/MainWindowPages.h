#pragma once

#include <app/shell/PageHooks.h>

#include <functional>

class TabPageBase;

// The main window's eight pages live in the layer above the shell, so the
// program hands the main window this table: a factory per page. The four
// pages the main window talks to come with their hooks (PageHooks.h), so
// that it reaches them typed; it never sees a page's class.
//
// Each factory makes its page with no parent; the main window names it and
// adds it to its tabs. Every factory is required.
struct MainWindowPages
{
    using Factory = std::function<TabPageBase*()>;
    template <typename Hooks> using HookedFactory = std::function<HookedPage<Hooks>()>;

    // Called in the order of start-up: settings, device management, monitor,
    // record, online users, contacts, backups, downloads.
    HookedFactory<MonitorPageHooks> MakeMonitorPage;
    HookedFactory<RecordPageHooks> MakeRecordPage;
    Factory MakeUserPage;
    HookedFactory<SettingPageHooks> MakeSettingPage;
    Factory MakeContactsPage;
    Factory MakeBackupsPage;
    HookedFactory<DeviceManagePageHooks> MakeDeviceManagePage;
    Factory MakeDownloadPage;
};
