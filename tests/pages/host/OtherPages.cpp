// The contacts page and the device management page in the page host. Each
// reports "at NAME X Y" for the points a test clicks, its dialog's once
// centred as it opens, then what the operator's actions changed.
//
// ContactsPage: two contacts; reports "contacts N LAST" each time the list
// changes (its length, the last contact's name).
//
// DeviceManagePage: one recorder that discovery on loopback finds,
// unregistered; reports "scan done N" when a scan has ended, N devices
// found, "registered NAME" for each device registered and "tip TEXT" for
// each tip shown.
#include "PageHost.h"

#include <app/common/ContactManager.h>
#include <app/device/DeviceManager.h>
#include <app/pages/ContactsPage.h>
#include <app/pages/DeviceManagePage.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/TipWindow.h>

#include "pages/FindNamed.h"

#include <viewkit/JGridList.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JTextBox.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// A dialog's control as it will be once the dialog is centred on its window.
void SayInDialog(const std::string& name, JWidget* dialog, const JWidget* control)
{
    dialog->CenterTo(dialog->GetTopParent());
    SayAt(name, control);
}

class HostedContactsPage final : public HostedPage
{
public:
    bool Prepare(Host&) override
    {
        ContactManager* contacts = ContactManager::Instance();
        for (const char* name : {"Li Lei", "Han Meimei"}) {
            ContactItem contact;
            contact.Name = name;
            contact.Gender = name[0] == 'L' ? "Male" : "Female";
            contact.PhoneNumber = name[0] == 'L' ? "5550101" : "5550102";
            contact.CompanyName = "Parlon";
            if (!contacts->AddContact(contact))
                return false;
        }
        contacts->ContactsChanged.Connect([contacts] {
            contacts->Lock();
            const int count = contacts->Count();
            const std::string last = contacts->ContactAt(count - 1)->Name.StdString();
            contacts->Unlock();
            Say("contacts " + std::to_string(count) + " " + last);
        });
        return true;
    }

    void Build(Host& host) override
    {
        mPage = new ContactsPage();
        host.AddPage(mPage, "ContactsPage");
    }

    void Report(Host&) override
    {
        SayAt("AddContactButton", FindNamed<JWidget>(mPage, "AddContactButton"));
        EditContactWindow* editor = mPage->Editor();
        SayInDialog("NameBox", editor, editor->NameBox());
        SayInDialog("PhoneNumberBox", editor, editor->PhoneNumberBox());
        SayInDialog("ConfirmButton", editor, FindNamed<JWidget>(editor, "ConfirmButton"));
    }

private:
    ContactsPage* mPage = nullptr;
};

class HostedDeviceManagePage final : public HostedPage
{
public:
    bool Prepare(Host& host) override
    {
        PageRecorder* recorder = host.AddRecorder("EDEVICEMANAGEHOST001", "");
        if (!recorder || !recorder->server.StartDiscovery())
            return false;
        // The registry's scan stays on loopback and reaches the recorder.
        setenv("PARLON_SCAN_ADDRESSES", "127.0.0.1", 1);
        setenv("PARLON_SCAN_PORT", std::to_string(recorder->server.Discovery().Port()).c_str(), 1);
        DeviceManager& registry = DeviceManager::Instance();
        registry.ScanProgressChanged.Connect([&registry](int progress) {
            if (progress == 100)
                Say("scan done " + std::to_string(registry.FoundDevices.size()));
        });
        registry.DeviceRegistered.Connect(
            [](Device* device) { Say("registered " + device->NameCopy().StdString()); });
        return true;
    }

    void Build(Host& host) override
    {
        mPage = new DeviceManagePage();
        host.AddPage(mPage, "DeviceManagePage");
    }

    void Report(Host&) override
    {
        SayAt("ScanButton", mPage->ScanButton());
        SayAt("CreateButton", mPage->CreateButton());
        // The first found row, in its device ID column.
        JGridList* scanned = mPage->ScanDeviceGridList();
        int x = 0;
        for (int column = 0; column < ScanDeviceModel::ID; ++column)
            x += scanned->EffectiveColumnWidth(column);
        SayAt("ScanRow0", scanned, {x + 20, 30 + 12});
        RegisterDeviceWindow* dialog = mPage->RegisterWindow();
        SayInDialog("IdBox", dialog, dialog->IdBox());
        SayInDialog("NameBox", dialog, dialog->NameBox());
        SayInDialog("RegisterButton", dialog, FindNamed<JWidget>(dialog, "RegisterButton"));
    }

    // "tip TEXT" for each tip shown; a tip belongs to its window's top window.
    void Look(Host& host) override
    {
        for (JObject* top : {static_cast<JObject*>(host.Window()), static_cast<JObject*>(mPage->RegisterWindow())})
            for (JObject* child : top->Children()) {
                auto* tip = dynamic_cast<TipWindow*>(child);
                if (tip && mTips.insert(tip->SlotToken()).second)
                    Say("tip " + tip->TextLabel()->Text().StdString());
            }
    }

private:
    DeviceManagePage* mPage = nullptr;
    std::set<std::weak_ptr<const void>, std::owner_less<>> mTips;
};

} // namespace

std::unique_ptr<HostedPage> MakeOtherPage(const std::string& name)
{
    if (name == "ContactsPage")
        return std::make_unique<HostedContactsPage>();
    if (name == "DeviceManagePage")
        return std::make_unique<HostedDeviceManagePage>();
    return nullptr;
}
