// The contacts page and the device management page, each in a window of its
// own, for tests that drive them under Xvfb. Each reports "at NAME X Y" for
// the screen points a test clicks (its dialog's once centred as it opens),
// then "ready", and then what the operator's actions changed. It runs until
// killed, in the data folders it is given (XDG_DATA_HOME and XDG_CONFIG_HOME,
// a test's temporary home), which it will not run without.
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/pages/ContactsPage.h>
#include <app/pages/DeviceManagePage.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

JWidget* Named(JObject* root, const char* name)
{
    for (JObject* child : root->Children()) {
        if (child->mName == name && child->IsWidget())
            return static_cast<JWidget*>(child);
        if (JWidget* found = Named(child, name))
            return found;
    }
    return nullptr;
}

void Report(const char* name, const JWidget* widget, JPoint point)
{
    const JPoint at = widget->MapToGlobal(point);
    std::printf("at %s %d %d\n", name, at.x, at.y);
}

void ReportCentre(const char* name, const JWidget* widget)
{
    Report(name, widget, {widget->Width() / 2, widget->Height() / 2});
}

// A dialog's control as it will be once the dialog is centred on its window.
void ReportInDialog(const char* name, JWidget* dialog, const JWidget* control)
{
    dialog->CenterTo(dialog->GetTopParent());
    ReportCentre(name, control);
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The page as the main window holds it, made once its window is (as the
// main window makes its pages), with the program's font, accent and English
// texts; then the report, from the running loop once the page has been laid
// out.
template <typename Page> int Run(const char* name, std::function<void(Page*)> report)
{
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle(name);
    window.SetGeometry({0, 0, 999, 599});
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({80, 80});
    auto* page = new Page();
    page->mName = name;
    tabs->AddPage(page);
    tabs->SetSelectedIndex(0);
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    window.SetVisible(true);
    std::thread later([page, report = std::move(report)] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([page, report] {
            report(page);
            Say("ready");
        });
    });
    JApplication::Exec(nullptr);
    later.join();
    return 0;
}

int RunContactsPage()
{
    ContactManager* contacts = ContactManager::Instance();
    for (const char* name : {"Li Lei", "Han Meimei"}) {
        ContactItem contact;
        contact.Name = name;
        contact.Gender = name[0] == 'L' ? "Male" : "Female";
        contact.PhoneNumber = name[0] == 'L' ? "5550101" : "5550102";
        contact.CompanyName = "Parlon";
        if (!contacts->AddContact(contact))
            return 1;
    }
    contacts->ContactsChanged.Connect([contacts] {
        contacts->Lock();
        const int count = contacts->Count();
        const std::string last = contacts->ContactAt(count - 1)->Name.StdString();
        contacts->Unlock();
        Say("contacts " + std::to_string(count) + " " + last);
    });
    return Run<ContactsPage>("ContactsPage", [](ContactsPage* page) {
        ReportCentre("AddContactButton", Named(page, "AddContactButton"));
        EditContactWindow* editor = page->Editor();
        ReportInDialog("NameBox", editor, editor->NameBox());
        ReportInDialog("PhoneNumberBox", editor, editor->PhoneNumberBox());
        ReportInDialog("ConfirmButton", editor, Named(editor, "ConfirmButton"));
    });
}

int RunDeviceManagePage(const std::string& root)
{
    RecorderIdentity identity;
    identity.ID = "EDEVICEMANAGEHOST001";
    identity.Password = "secret";
    TestRecorder recorder;
    std::filesystem::create_directories(root);
    if (!WriteDefaultFixture(root + "/Recorder", identity) || !recorder.Start(root + "/Recorder") ||
        !recorder.StartDiscovery())
        return 1;
    // The registry's scan stays on loopback and reaches the recorder.
    setenv("PARLON_SCAN_ADDRESSES", "127.0.0.1", 1);
    setenv("PARLON_SCAN_PORT", std::to_string(recorder.Discovery().Port()).c_str(), 1);
    DeviceManager& registry = DeviceManager::Instance();
    registry.ScanProgressChanged.Connect([&registry](int progress) {
        if (progress == 100)
            Say("scan done " + std::to_string(registry.FoundDevices.size()));
    });
    registry.DeviceRegistered.Connect([](Device* device) { Say("registered " + device->Name.StdString()); });
    const int result = Run<DeviceManagePage>("DeviceManagePage", [](DeviceManagePage* page) {
        ReportCentre("ScanButton", page->ScanButton());
        ReportCentre("CreateButton", page->CreateButton());
        // The first found row, in its device ID column.
        JGridList* scanned = page->ScanDeviceGridList();
        int x = 0;
        for (int column = 0; column < ScanDeviceModel::ID; ++column)
            x += scanned->EffectiveColumnWidth(column);
        Report("ScanRow0", scanned, {x + 20, 30 + 12});
        RegisterDeviceWindow* dialog = page->RegisterWindow();
        ReportInDialog("IdBox", dialog, dialog->IdBox());
        ReportInDialog("NameBox", dialog, dialog->NameBox());
        ReportInDialog("RegisterButton", dialog, Named(dialog, "RegisterButton"));
    });
    registry.Shutdown();
    return result;
}

} // namespace

int RunOtherPageHost(const std::string& page)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr || std::getenv("XDG_CONFIG_HOME") == nullptr)
        return 2;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    JApplication application;
    if (page == "ContactsPage")
        return RunContactsPage();
    if (page == "DeviceManagePage")
        return RunDeviceManagePage(std::string(data) + "/DeviceManagePageHost");
    return 2;
}
