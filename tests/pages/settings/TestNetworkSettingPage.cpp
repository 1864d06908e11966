/*
 * Tests NetworkSettingPage against a recorder that logs each operation and request body. The tests
 * cover a save without a read-back, a stored field that goes back unchanged, refused entries, and
 * stored values that pass while the same text typed by the operator is refused. A plain test at
 * the end calls AddressText's IPv4 and MAC checks directly.
 */
#include "SettingPageSession.h"

#include <app/pages/settings/AddressText.h>
#include <app/pages/settings/NetworkSettingPage.h>

#include <viewkit/JApplication.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

namespace {

class NetworkSettingPageTest : public SettingPageSession
{
protected:
    NetworkSettingPage* Page() const { return Find<NetworkSettingPage>(); }
};

// No read follows a save; what the device took stays shown, and a second
// save sends it again rather than the values read before.
TEST_F(NetworkSettingPageTest, ANewAddressIsSavedAndStaysShown)
{
    Recorder& recorder = AddRecorder("A");
    // The address label shows what the recorder reported on its first read, 127.0.0.1.
    EXPECT_EQ(Page()->Label(NetworkSettingPage::Address)->Text().StdString(), "127.0.0.1");
    Page()->Box(NetworkSettingPage::IP)->SetText("127.0.0.2");
    ClickSave(Page());
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    // Only SetNetSetting is logged, so the page issues no Get after a save.
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"SetNetSetting"});
    EXPECT_EQ(recorder.LastBody("SetNetSetting")["IP"], "127.0.0.2");
    EXPECT_EQ(Page()->Box(NetworkSettingPage::IP)->Text().StdString(), "127.0.0.2");
    Page()->Box(NetworkSettingPage::Port)->SetText("8080");
    ClickSave(Page());
    EXPECT_EQ(recorder.LastBody("SetNetSetting")["IP"], "127.0.0.2");
    EXPECT_EQ(recorder.LastBody("SetNetSetting")["Port"], 8080);
    ClickUpdate(Page());
    EXPECT_EQ(Page()->Box(NetworkSettingPage::IP)->Text().StdString(), "127.0.0.2");
}

TEST_F(NetworkSettingPageTest, TheStoredCloudSettingIsAlwaysSentBack)
{
    // The setup edits the stored NetSetting before the page reads it, so an unedited save must
    // carry EnableCloud 1 back.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("NetSetting"),
                      [](nlohmann::json& record) { record["EnableCloud"] = 1; });
    });
    ClickSave(Page());
    EXPECT_EQ(recorder.LastBody("SetNetSetting")["EnableCloud"], 1);
}

// An entry that could take the device off the network is refused: the tip
// names the field, the box has the focus, nothing is sent, the entry stays.
TEST_F(NetworkSettingPageTest, AnAddressOrPortThatCannotBeIsRefused)
{
    Recorder& recorder = AddRecorder("A");
    struct Entry
    {
        int slot;
        std::string text;
        std::string caption;
    };
    // Port cases: "x" is not a number, and 0 and 70000 lie outside a TCP port's range. IP cases:
    // three parts, and an octet of 256. The mask has five parts. The gateway is typed empty. The
    // DNS entry is a name, not an address. MAC cases: five pairs, and a "g" that is not hex.
    const Entry entries[] = {
        {NetworkSettingPage::Port, "x", "Port"},
        {NetworkSettingPage::Port, "0", "Port"},
        {NetworkSettingPage::Port, "70000", "Port"},
        {NetworkSettingPage::IP, "127.0.0", "IP address"},
        {NetworkSettingPage::IP, "256.0.0.1", "IP address"},
        {NetworkSettingPage::Mask, "255.0.0.0.0", "Subnet mask"},
        {NetworkSettingPage::Gateway, "", "Gateway"},
        {NetworkSettingPage::DNS, "dns.invalid", "DNS server"},
        {NetworkSettingPage::Mac, "02:00:00:00:00", "MAC address"},
        {NetworkSettingPage::Mac, "02:00:00:00:00:0g", "MAC address"},
    };
    for (const Entry& entry : entries) {
        // The trace names the caption and the text, so a failure points at the entry that broke.
        SCOPED_TRACE(entry.caption + " \"" + entry.text + "\"");
        JTextBox* box = Page()->Box(entry.slot);
        const JString before = box->Text();
        box->SetText(JString(entry.text));
        ClickSave(Page());
        EXPECT_EQ(TakeTip(), "Check the value of \"" + entry.caption + "\"");
        EXPECT_EQ(JApplication::FocusWidget(), box);
        EXPECT_EQ(box->Text().StdString(), entry.text);
        // Restoring the old text keeps each later case's refusal due to its own field, not to one
        // left bad earlier.
        box->SetText(before);
    }
    // Across all ten refusals, not one request reached the recorder.
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{});
}

// What the device reported and the operator left alone goes back as read,
// whatever its form; only what the operator typed is checked.
TEST_F(NetworkSettingPageTest, UntouchedValuesPassAsReadAndTypedOnesAreChecked)
{
    // Stored values that would be refused if typed: an empty gateway and DNS, and a MAC without
    // separators.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("NetSetting"), [](nlohmann::json& record) {
            record["Gateway"] = "";
            record["DNS"] = "";
            record["MAC"] = "001A2B3C4D5E";
        });
    });
    ClickSave(Page());
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    nlohmann::json sent = recorder.LastBody("SetNetSetting");
    EXPECT_EQ(sent["Gateway"], "");
    EXPECT_EQ(sent["DNS"], "");
    EXPECT_EQ(sent["MAC"], "001A2B3C4D5E");
    EXPECT_EQ(sent["IP"], "127.0.0.1");

    // Typed, the same forms are refused, and nothing is sent.
    recorder.server.ClearRequests();
    struct Typed
    {
        int slot;
        const char* text;
        const char* caption;
    };
    const Typed typed[] = {{NetworkSettingPage::Gateway, "1.2.3", "Gateway"},
                           {NetworkSettingPage::Mac, "001A2B3C4D5F", "MAC address"}};
    for (const Typed& entry : typed) {
        SCOPED_TRACE(entry.text);
        JTextBox* box = Page()->Box(entry.slot);
        const JString before = box->Text();
        box->SetText(entry.text);
        ClickSave(Page());
        EXPECT_EQ(TakeTip(), std::string("Check the value of \"") + entry.caption + "\"");
        box->SetText(before);
    }
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{});
    // Typed well, it goes beside the untouched ones.
    Page()->Box(NetworkSettingPage::Gateway)->SetText("127.0.0.254");
    ClickSave(Page());
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    sent = recorder.LastBody("SetNetSetting");
    EXPECT_EQ(sent["Gateway"], "127.0.0.254");
    EXPECT_EQ(sent["DNS"], "");
    EXPECT_EQ(sent["MAC"], "001A2B3C4D5E");
}

// IsIPv4 accepts exactly four dotted numbers with nothing around them. IsMac accepts six hex pairs
// in either case with one separator, colon or dash, used throughout. Mixed separators, the dotted
// triple form and the empty string all fail both checks.
TEST(AddressTextForms, DottedAddressesAndMacPairs)
{
    struct Form
    {
        const char* text;
        bool ipv4;
        bool mac;
    };
    const Form forms[] = {
        {"192.168.1.20", true, false},
        {"0.0.0.0", true, false},
        {"1.2.3", false, false},
        {"1.2.3.4.5", false, false},
        {" 1.2.3.4", false, false},
        {"1.2.3.4x", false, false},
        {"02:00:00:00:00:01", false, true},
        {"0A-1b-2C-3d-4E-5f", false, true},
        {"02:00-00:00:00:01", false, false},
        {"0200.0000.0001", false, false},
        {"", false, false},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.text);
        EXPECT_EQ(AddressText::IsIPv4(form.text), form.ipv4);
        EXPECT_EQ(AddressText::IsMac(form.text), form.mac);
    }
    // The length of 12 keeps the NUL and "junk" inside the JString, so bytes past an embedded NUL
    // must still make the text fail.
    EXPECT_FALSE(AddressText::IsIPv4(JString(std::string("1.2.3.4\0junk", 12))));
}

} // namespace
