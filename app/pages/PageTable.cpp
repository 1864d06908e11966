/*
 * Fills the main window's page table with factory functions, one per page slot. Each factory
 * allocates a fresh page with new when it is called. Pages that also implement a hooks interface
 * hand the same object back twice, once as the tab page and once as its hooks.
 */
#include <app/pages/PageTable.h>

#include <app/pages/BackupsPage.h>
#include <app/pages/ContactsPage.h>
#include <app/pages/DeviceManagePage.h>
#include <app/pages/DownloadPage.h>
#include <app/pages/MonitorPage.h>
#include <app/pages/RecordPage.h>
#include <app/pages/UserPage.h>
#include <app/pages/settings/SettingPage.h>

namespace {

template <typename Page> TabPageBase* MakePage()
{
    // Used for pages without a hooks slot; the caller gets only the new page.
    return new Page();
}

// The page is both the tab page and its hooks.
template <typename Page, typename Hooks> HookedPage<Hooks> MakeHookedPage()
{
    auto* page = new Page();
    // One allocation fills both fields through the page's two base classes, so the hooks and the
    // page are the same object.
    return {page, page};
}

} // namespace

MainWindowPages PageTable()
{
    MainWindowPages pages;
    pages.MakeMonitorPage = MakeHookedPage<MonitorPage, MonitorPageHooks>;
    pages.MakeRecordPage = MakeHookedPage<RecordPage, RecordPageHooks>;
    pages.MakeUserPage = MakePage<UserPage>;
    pages.MakeSettingPage = MakeHookedPage<SettingPage, SettingPageHooks>;
    pages.MakeContactsPage = MakePage<ContactsPage>;
    pages.MakeBackupsPage = MakePage<BackupsPage>;
    pages.MakeDeviceManagePage = MakeHookedPage<DeviceManagePage, DeviceManagePageHooks>;
    pages.MakeDownloadPage = MakePage<DownloadPage>;
    return pages;
}
