#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DeviceManagePage.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/pages/RowMenu.h>
#include <app/shell/TipWindow.h>

#include "GridClick.h"
#include "VirtualDevice/ServiceHelpers.h"
#include "recorder/RecorderDefaults.h"
#include "recorder/TestRecorder.h"
#include "support/OffscreenApplication.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The device management page over the program's device registry, in a
// window on SDL's offscreen driver, with the shipped English texts. Scans
// stay on loopback: the registry's scanner sends from 127.0.0.1 only (the
// test main confines it) to the discovery port of the peer under test.

namespace {

class DeviceManagePageTest : public ::testing::Test
{
protected:
    DeviceManagePageTest()
    {
        Language::Instance()->SetLanguage(Language::English);
        mWindow->SetGeometry({0, 0, 999, 599});
        mPage = new DeviceManagePage();
        mPage->SetParent(mWindow.get());
        mPage->SetDock(JDockFill);
        mPage->SetSelected(true);
        mWindow->SetVisible(true);
    }

    ~DeviceManagePageTest() override
    {
        mWindow.reset();
        DeviceManager& registry = Registry();
        while (!registry.Devices.empty())
            registry.UnregisterDevice(0);
        registry.FoundDevices.clear();
        JSignalSlot::ExecAll();
    }

    static DeviceManager& Registry() { return DeviceManager::Instance(); }
    static bool FolderExists(const std::string& id)
    {
        return std::filesystem::exists(Registry().RootFolder.StdString() + id);
    }

    // The registry may have been made before this test: its scanner is
    // pointed at the peer's port here rather than through PARLON_SCAN_PORT.
    static void ScanOn(int port) { Registry().Scanner.SetPort(uint16_t(port)); }

    // Scans from the scan button and waits for the end of the scan; the
    // progress values with whether the bar showed after each.
    std::vector<std::pair<int, bool>> Scan()
    {
        std::vector<std::pair<int, bool>> progress;
        auto connection = Registry().ScanProgressChanged.Connect(
            [&](int value) { progress.emplace_back(value, mPage->ScanProgress()->Visible(false)); });
        mPage->OnScanButtonClicked(nullptr);
        EXPECT_TRUE(UiLoop::RunUntil([&] { return !progress.empty() && progress.back().first == 100; }));
        Registry().ScanProgressChanged.Disconnect(connection);
        return progress;
    }

    std::string Cell(JGridList* grid, int row, int column) const
    {
        return grid->Model()->RowData(row, column).ToString().StdString();
    }
    int Rows(JGridList* grid) const { return grid->GetMetrics().mRowCount; }

    // Runs an action on the register dialog once it is modal.
    static void WhenModal(std::function<void()> action) { JSignalSlot::Push(std::move(action)); }
    RegisterDeviceWindow* Dialog() const { return mPage->RegisterWindow(); }
    void PressRegister() const
    {
        auto* button = dynamic_cast<JButton*>(Dialog()->FindChild("RegisterButton"));
        ASSERT_NE(button, nullptr);
        button->mClicked(button);
    }

    // The newest tip on the window; empty when none is open.
    std::string NewestTip() const
    {
        std::string text;
        for (JObject* child : mWindow->Children()) {
            if (auto* tip = dynamic_cast<TipWindow*>(child))
                text = tip->TextLabel()->Text().StdString();
        }
        return text;
    }
    size_t TipCount() const
    {
        size_t count = 0;
        for (JObject* child : mWindow->Children())
            count += dynamic_cast<TipWindow*>(child) != nullptr;
        return count;
    }

    OffscreenApplication mApplication;
    std::unique_ptr<JWindow> mWindow = std::make_unique<JWindow>();
    DeviceManagePage* mPage = nullptr;
};

// The virtual-device service in its host program on loopback, with its
// discovery responder moved off port 6066.
class VirtualDeviceHostProcess
{
public:
    VirtualDeviceHostProcess()
    {
        DiscoveryPort = FreeUdpPort();
        // The web server takes a free port; discovery hears the scan's
        // broadcast, which a socket bound to 127.0.0.1 would not.
        setenv("PARLON_SDK_PORT", "0", 1);
        setenv("PARLON_SDK_DISCOVERY_PORT", std::to_string(DiscoveryPort).c_str(), 1);
        setenv("PARLON_VD_ADMIN_PASSWORD", "device management test", 1);
        unsetenv("PARLON_SDK_ADDRESS");
        mHost = std::make_unique<ChildProcess>(std::vector<std::string>{VIRTUAL_DEVICE_HOST});
        const std::string line = mHost->ReadLine();
        if (line.rfind("Port ", 0) == 0)
            WebPort = std::stoi(line.substr(5));
    }

    int DiscoveryPort = -1;
    int WebPort = -1;

private:
    std::unique_ptr<ChildProcess> mHost;
};

} // namespace

TEST_F(DeviceManagePageTest, AVirtualDeviceIsFoundRegisteredAndUnregistered)
{
    VirtualDeviceHostProcess host;
    ASSERT_GT(host.WebPort, 0);
    const CurlAnswer created = Curl(host.WebPort, "/VirtualDevice/Create", R"({"Name":"Desk"})");
    ASSERT_EQ(created.status, 200) << created.body;
    ScanOn(host.DiscoveryPort);

    const std::vector<std::pair<int, bool>> progress = Scan();
    for (const auto& [value, shown] : progress)
        EXPECT_EQ(shown, value != 100) << value;
    EXPECT_FALSE(mPage->ScanProgress()->Visible(false));
    JGridList* scanned = mPage->ScanDeviceGridList();
    ASSERT_EQ(Rows(scanned), 1);
    const std::string id = Cell(scanned, 0, ScanDeviceModel::ID);
    EXPECT_TRUE(id.starts_with("VIRTUAL")) << id;
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::State), "Not registered");
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::Address), "127.0.0.1");
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::Port), std::to_string(host.WebPort));

    // A double click names the found device; its ID is shown and fixed.
    WhenModal([&] {
        EXPECT_EQ(Dialog()->IdBox()->Text(), id.c_str());
        EXPECT_FALSE(Dialog()->IdBox()->Enabled());
        Dialog()->NameBox()->SetText("Front desk");
        PressRegister();
    });
    scanned->mRowDoubleClicked(0);
    JGridList* registered = mPage->RegisteredGridList();
    ASSERT_EQ(Rows(registered), 1);
    EXPECT_EQ(Cell(registered, 0, RegisteredModel::Name), "Front desk");
    EXPECT_EQ(Cell(registered, 0, RegisteredModel::ID), id);
    EXPECT_EQ(Cell(registered, 0, RegisteredModel::Model), "Virtual");
    EXPECT_EQ(Cell(registered, 0, RegisteredModel::Port), std::to_string(host.WebPort));
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::State), "Registered");
    EXPECT_TRUE(FolderExists(id));

    // A double click, or the menu's first item, asks for its settings.
    std::vector<std::string> requested;
    mPage->DeviceSettingsRequested.Connect(
        [&](std::shared_ptr<Device> device) { requested.push_back(device ? device->ID.StdString() : ""); });
    registered->mRowDoubleClicked(0);
    ASSERT_TRUE(ClickGrid(registered, 0, RegisteredModel::Name));
    RowMenu* menu = mPage->RegisteredGridListMenu();
    mPage->OnRegisteredGridListMenuClicked(menu->Items()[0]);
    EXPECT_EQ(requested, (std::vector<std::string>{id, id}));
    // Asking for the settings leaves the device registered, with its folder.
    EXPECT_EQ(Rows(registered), 1);
    EXPECT_EQ(Registry().Devices.size(), 1u);
    EXPECT_TRUE(FolderExists(id));

    // The second item unregisters at once; the device's folder goes.
    mPage->OnRegisteredGridListMenuClicked(menu->Items()[1]);
    EXPECT_EQ(Rows(registered), 0);
    EXPECT_TRUE(Registry().Devices.empty());
    EXPECT_FALSE(FolderExists(id));
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::State), "Not registered");
}

// Each item of the registered list's menu acts on the selected device only:
// Settings asks for it and changes nothing; Unregister removes it and its
// folder, and the other device stays with its own.
// The bar shows every value below 100 and hides at 100, wherever a scan's
// threads leave it.
TEST_F(DeviceManagePageTest, TheScanBarShowsBelowOneHundredAndHidesAtIt)
{
    for (auto [value, shown] : {std::pair{0, true}, {99, true}, {100, false}, {1, true}, {100, false}}) {
        SCOPED_TRACE(value);
        Registry().ScanProgressChanged(value);
        EXPECT_EQ(mPage->ScanProgress()->Visible(false), shown);
        EXPECT_EQ(mPage->ScanProgress()->Value(), value);
    }
}

TEST_F(DeviceManagePageTest, EachRegisteredMenuItemActsOnTheSelectedDeviceOnly)
{
    const std::string ids[] = {"ETESTMENUDEVICE00001", "ETESTMENUDEVICE00002"};
    for (const std::string& id : ids)
        ASSERT_TRUE(Registry().RegisterDevice(JString("Menu " + id.substr(id.size() - 1)), JString(id)));
    JGridList* registered = mPage->RegisteredGridList();
    ASSERT_EQ(Rows(registered), 2);
    ASSERT_TRUE(ClickGrid(registered, 1, RegisteredModel::Name));
    std::vector<std::string> requested;
    mPage->DeviceSettingsRequested.Connect(
        [&](std::shared_ptr<Device> device) { requested.push_back(device ? device->ID.StdString() : ""); });
    RowMenu* menu = mPage->RegisteredGridListMenu();

    mPage->OnRegisteredGridListMenuClicked(menu->Items()[0]);
    EXPECT_EQ(requested, std::vector<std::string>{ids[1]});
    EXPECT_EQ(Rows(registered), 2);
    EXPECT_TRUE(FolderExists(ids[0]));
    EXPECT_TRUE(FolderExists(ids[1]));

    mPage->OnRegisteredGridListMenuClicked(menu->Items()[1]);
    EXPECT_EQ(requested, std::vector<std::string>{ids[1]});
    ASSERT_EQ(Rows(registered), 1);
    EXPECT_EQ(Cell(registered, 0, RegisteredModel::ID), ids[0]);
    EXPECT_TRUE(FolderExists(ids[0]));
    EXPECT_FALSE(FolderExists(ids[1]));
}

TEST_F(DeviceManagePageTest, RepliesWhoseIdIsNoSafeFolderNameNeverShow)
{
    const std::string folder = MakeTestFolder("UnsafeReplies");
    RecorderIdentity identity;
    identity.Password = "secret";
    ASSERT_TRUE(WriteDefaultFixture(folder, identity));
    TestRecorder recorder;
    ASSERT_TRUE(recorder.Start(folder));
    ASSERT_TRUE(recorder.StartDiscovery());
    for (const char* unsafe : {"../../../../../../..", "E/../../../etc/x0001", "E..\\..\\..\\..\\000001"}) {
        recorder.Discovery().AddReply(nlohmann::json{
            {"ID", unsafe},
            {"Model", "M"},
            {"DisplayModel", "D"},
            {"Version", "1"},
            {"Port", 80},
            {"Channels", 4},
            {"SupportPlayBack", false}}.dump());
    }
    ScanOn(recorder.Discovery().Port());
    Scan();
    JGridList* scanned = mPage->ScanDeviceGridList();
    ASSERT_EQ(Rows(scanned), 1);
    EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::ID), identity.ID);
}

// Typed in by ID: each refusal keeps the dialog and its entries, and says
// why unless a box is empty; nothing is registered until the entries can be.
TEST_F(DeviceManagePageTest, TheRegisterDialogRefusesWhatCannotBeRegistered)
{
    ASSERT_TRUE(Registry().RegisterDevice("Existing", "EEXISTING00000000001"));
    // An ID holds 64 characters at most.
    const std::string longest = "ELONGEST" + std::string(56, '0');
    const std::string tooLong = longest + "1";
    struct Case
    {
        const char* id;
        const char* name;
        const char* tip;
    } cases[] = {
        {"", "Desk", "Enter the device ID"},
        {"ENEWDEVICE0000000001", "", "Enter the device name"},
        {"", "", "Enter the device ID"},
        {tooLong.c_str(), "Desk", "The device ID is not valid"},
        {"../../etc", "Desk", "The device ID is not valid"},
        {"ENEW/DEVICE", "Desk", "The device ID is not valid"},
        {"ABCDEF0000000000001", "Desk", "This device model is not supported"},
        {"EEXISTING00000000001", "Desk", "This device is already registered"},
    };
    WhenModal([&] {
        EXPECT_TRUE(Dialog()->IdBox()->Enabled());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const size_t tips = TipCount();
            Dialog()->IdBox()->SetText(c.id);
            Dialog()->NameBox()->SetText(c.name);
            PressRegister();
            EXPECT_TRUE(Dialog()->Visible(false));
            EXPECT_EQ(Dialog()->IdBox()->Text(), c.id);
            EXPECT_EQ(Dialog()->NameBox()->Text(), c.name);
            EXPECT_EQ(TipCount(), tips + 1);
            EXPECT_EQ(NewestTip(), c.tip);
        }
        Dialog()->IdBox()->SetText("ENEWDEVICE0000000001");
        Dialog()->NameBox()->SetText("New desk");
        PressRegister();
    });
    mPage->OnCreateDeviceButtonClicked(nullptr);
    ASSERT_EQ(Registry().Devices.size(), 2u);
    EXPECT_EQ(Registry().Devices[1]->Name, "New desk");
    EXPECT_EQ(Cell(mPage->RegisteredGridList(), 1, RegisteredModel::ID), "ENEWDEVICE0000000001");
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(Registry().RootFolder.StdString()))
        folders.insert(entry.path().filename().string());
    EXPECT_EQ(folders, (std::set<std::string>{"EEXISTING00000000001", "ENEWDEVICE0000000001"}));

    // The create button opens an editable, empty ID box again; Cancel
    // registers nothing.
    WhenModal([&] {
        EXPECT_TRUE(Dialog()->IdBox()->Enabled());
        EXPECT_EQ(Dialog()->IdBox()->Text(), "");
        Dialog()->IdBox()->SetText("ECANCELLED0000000001");
        Dialog()->NameBox()->SetText("Never");
        auto* cancel = dynamic_cast<JButton*>(Dialog()->FindChild("CancelButton"));
        cancel->mClicked(cancel);
    });
    mPage->OnCreateDeviceButtonClicked(nullptr);
    EXPECT_EQ(Registry().Devices.size(), 2u);

    // The longest ID is registered, in a folder of its name.
    WhenModal([&] {
        Dialog()->IdBox()->SetText(longest.c_str());
        Dialog()->NameBox()->SetText("Longest");
        PressRegister();
    });
    mPage->OnCreateDeviceButtonClicked(nullptr);
    ASSERT_EQ(Registry().Devices.size(), 3u);
    EXPECT_EQ(Registry().Devices[2]->ID.StdString(), longest);
    EXPECT_TRUE(std::filesystem::is_directory(Registry().RootFolder.StdString() + longest));
}

TEST_F(DeviceManagePageTest, ARegistrationThatCannotBeSavedSaysSo)
{
    // A file where the device's folder would go.
    const std::string id = "EUNSAVED000000000001";
    std::filesystem::create_directories(Registry().RootFolder.StdString());
    std::ofstream(Registry().RootFolder.StdString() + id) << "in the way";
    WhenModal([&] {
        Dialog()->IdBox()->SetText(id.c_str());
        Dialog()->NameBox()->SetText("Desk");
        PressRegister();
    });
    mPage->OnCreateDeviceButtonClicked(nullptr);
    EXPECT_TRUE(Registry().Devices.empty());
    EXPECT_EQ(NewestTip(), "Unable to save the device information");
    std::filesystem::remove(Registry().RootFolder.StdString() + id);
}

TEST_F(DeviceManagePageTest, ScanWordsFollowTheLanguage)
{
    FoundDeviceInfo info;
    info.ID = "EFOUND00000000000001";
    Registry().FoundDevices.push_back(std::make_unique<FoundDevice>(FoundDevice{info, false}));
    Registry().FoundDevices.push_back(std::make_unique<FoundDevice>(FoundDevice{info, true}));
    // A model that is gone is not called on a change.
    (void)std::make_unique<ScanDeviceModel>();
    JGridList* scanned = mPage->ScanDeviceGridList();
    for (auto [language, notRegistered, registered] :
         {std::tuple{Language::SimplifiedChinese, "未注册", "已注册"},
          std::tuple{Language::TraditionalChinese, "未註冊", "已註冊"},
          std::tuple{Language::English, "Not registered", "Registered"}}) {
        Language::Instance()->SetLanguage(language);
        EXPECT_EQ(Cell(scanned, 0, ScanDeviceModel::State), notRegistered);
        EXPECT_EQ(Cell(scanned, 1, ScanDeviceModel::State), registered);
    }
}

TEST_F(DeviceManagePageTest, TheListsShareTheHeightAndTheBarSitsInTheMiddle)
{
    struct Case
    {
        JRect page;
        JRect panel1, registered, panel2, scanned, bar;
    } cases[] = {
        // 899 x 499: each list (499 - 79) / 2 = 210 high.
        {{0, 0, 899, 499},
         {1, 0, 899, 39},
         {1, 40, 899, 249},
         {1, 250, 899, 289},
         {1, 290, 899, 499},
         {299, 97, 598, 111}},
        // An odd remainder is dropped: (500 - 79) / 2 = 210.
        {{0, 0, 700, 500},
         {1, 0, 700, 39},
         {1, 40, 700, 249},
         {1, 250, 700, 289},
         {1, 290, 700, 499},
         {200, 97, 499, 111}},
    };
    mPage->SetDock(JDockNone);
    for (const Case& c : cases) {
        mPage->SetGeometry(c.page);
        mPage->Relayout();
        EXPECT_EQ(static_cast<JWidget*>(mPage->FindChild("Panel1"))->Geometry(), c.panel1);
        EXPECT_EQ(mPage->RegisteredGridList()->Geometry(), c.registered);
        EXPECT_EQ(static_cast<JWidget*>(mPage->FindChild("Panel2"))->Geometry(), c.panel2);
        EXPECT_EQ(mPage->ScanDeviceGridList()->Geometry(), c.scanned);
        EXPECT_EQ(mPage->ScanProgress()->Geometry(), c.bar);
    }
}
