/*
 * Checks a login from the device information page against a real virtual-device host started as a
 * child process on loopback, with its settings passed through environment variables. The test
 * reads the port the host prints, creates one device named Desk through the host's HTTP endpoints,
 * and takes that device's ID from the list. It then builds the page, registers the device, fills
 * the login boxes and clicks Login twice. A wrong password must end in LoginFailed and show its
 * error text, and the right password must reach Connecting and still be there five seconds later.
 * TearDown empties the device registry so the next test starts without devices.
 */
#include "SettingPageSession.h"

#include <app/device/DeviceManager.h>
#include <app/pages/settings/DeviceInfoPage.h>

#include "VirtualDevice/ServiceHelpers.h"
#include "support/ChildProcess.h"

#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <chrono>
#include <cstdlib>

// Logging in to a device of the virtual-device service, in its host program
// on loopback, from the device information section.
namespace {

using Page = DeviceInfoPage;

class DeviceInfoVirtualDeviceTest : public SettingPageSession
{
protected:
    // Unregistering index 0 until the list is empty removes every registered device, however many
    // the test added, and this runs before the base session tears down.
    void TearDown() override
    {
        auto& registry = DeviceManager::Instance();
        while (!registry.Devices.empty())
            registry.UnregisterDevice(0);
        SettingPageSession::TearDown();
    }
};

TEST_F(DeviceInfoVirtualDeviceTest, AWrongPasswordShowsItsErrorTheRightOneStaysConnecting)
{
    setenv("PARLON_SDK_ADDRESS", "127.0.0.1", 1);
    setenv("PARLON_SDK_PORT", "0", 1);
    setenv("PARLON_SDK_DISCOVERY_PORT", std::to_string(FreeUdpPort()).c_str(), 1);
    setenv("PARLON_VD_ADMIN_PASSWORD", "information page", 1);
    ChildProcess host({VIRTUAL_DEVICE_HOST});
    const std::string line = host.ReadLine();
    // rfind with position 0 only matches at the start, so this checks that the line begins with
    // "Port ". substr(5) then skips those five characters, so "Port 41234" gives 41234.
    ASSERT_EQ(line.rfind("Port ", 0), 0u) << line;
    const int port = std::stoi(line.substr(5));
    ASSERT_EQ(Curl(port, "/VirtualDevice/Create", R"({"Name":"Desk"})").status, 200);
    const CurlAnswer listed = Curl(port, "/VirtualDevice/List");
    // With exceptions off, bad JSON parses to a discarded value, so the contains check fails and
    // prints the body instead of throwing.
    const nlohmann::json devices = nlohmann::json::parse(listed.body, nullptr, false);
    ASSERT_TRUE(devices.contains("Array")) << listed.body;
    // Only Desk was created, so the first array entry is taken as its ID.
    const std::string id = devices["Array"][0]["ID"];

    BuildPage(ApplierLast);
    ASSERT_TRUE(DeviceManager::Instance().RegisterDevice("Desk", JString(id)));
    Page* page = Find<Page>();
    Device* device = DeviceManager::Instance().Devices[0].get();
    // The page must already follow the device just registered as its current one.
    ASSERT_EQ(page->CurrentDevice().get(), device);
    page->Box(Page::AddressBox)->SetText("127.0.0.1");
    page->Box(Page::PortBox)->SetText(JString::Format("%d", port));
    page->Box(Page::UserNameBox)->SetText("admin");
    JLabel* state = page->Label(Page::StateValue);
    JButton* login = page->ButtonAt(Page::Login);

    page->Box(Page::PasswordBox)->SetText("not this one");
    login->mClicked(login);
    // Waits for the device to reach LoginFailed, and Settle then lets the page refresh its state
    // label before the text is read.
    ASSERT_TRUE(PumpUntil([device] { return Seen(device->ConnectState, LoginFailed); }));
    Settle();
    EXPECT_EQ(state->Text().StdString(), "Wrong user name or password");

    // The service answers the login but not every request the client makes
    // after it, so the device keeps trying.
    page->Box(Page::PasswordBox)->SetText("information page");
    login->mClicked(login);
    ASSERT_TRUE(PumpUntil([device] { return Seen(device->ConnectState, Connecting); }));
    // The wait ends early only if the state leaves Connecting, and the expectation below then
    // fails. Otherwise it returns at the five-second deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    ASSERT_TRUE(PumpUntil([device, until] {
        return device->ConnectState != Connecting || std::chrono::steady_clock::now() > until;
    }));
    EXPECT_EQ(device->ConnectState, Connecting);
    Settle();
    EXPECT_EQ(state->Text().StdString(), "Connecting");
}

} // namespace
