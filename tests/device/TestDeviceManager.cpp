/*
 * Exercises DeviceManager as a registry that keeps one folder per device ID under a root, each
 * holding an info.json. Registration checks the ID and a found device's numbers, and a device
 * whose file cannot be written is neither added nor announced. LoadDeviceList reads the folders
 * back: it removes folders whose file does not load, skips but keeps folders of unsupported IDs,
 * and starts a login for devices flagged AutoLogin. Saved passwords are sealed by
 * PasswordProtection into an "enc1:" form, using a key file with mode 0600. The last fixture runs
 * a TestRecorder, confines the scanner to loopback through environment variables and pumps queued
 * signals on this thread.
 */
#include "RegistryFiles.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/DeviceManager.h>
#include <app/device/PasswordProtection.h>

#include <corekit/JSignalSlot.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const DeviceId = "E0000000000000000001";

// A found device at loopback with port 8080 and 4 channels, both in range, so it registers as is;
// tests copy and alter it.
FoundDeviceInfo Discovered()
{
    FoundDeviceInfo info;
    info.ID = DeviceId;
    info.Model = "VQM6204P";
    info.DisplayModel = "Recorder 4";
    info.Version = "2.1.0";
    info.Address = "127.0.0.1";
    info.Port = 8080;
    info.Channels = 4;
    info.SupportPlayBack = true;
    return info;
}

// Appends the ID straight to root, so root must end with a separator, as "/Devices/" does.
std::string InfoFile(const JString& root, const char* id)
{
    return (root + id + "/info.json").StdString();
}

// A complete device file with every key, a clear-text password, and Port and Channels in range.
// Other tests derive broken or altered files by replacing substrings of it, so those substrings
// must stay exactly as written.
const std::string ValidFile =
    R"({"Address":"10.0.0.5","AutoLogin":0,"Channels":8,"DisplayModel":"D","Model":"M","Name":"Front desk",)"
    R"("Password":"old-secret","Port":80,"SavePassword":1,"SupportPlayBack":0,"UserName":"admin","Version":"1.0"})";

TEST(DeviceManager, ModelTable)
{
    struct Case
    {
        const char* id;
        const char* model;
        bool supported;
    };
    // The leading character decides, case sensitively. E through J are supported; digits and B and
    // D have model names but are unsupported; K, Z and lowercase give an empty name. "VIRTUAL"
    // needs the full uppercase prefix.
    const Case cases[] = {
        {"0A", "VQM3411K", false},
        {"3A", "VQM3412K", false},
        {"5A", "VQM3414K", false},
        {"7A", "VQM3426P", false},
        {"8A", "VQM52nnP", false},
        {"BA", "VQM53nnP", false},
        {"DA", "VQM54nnP", false},
        {"EA", "VQM62nnP", true},
        {"FA", "VQM62nnP", true},
        {"GA", "VQM63nnP", true},
        {"HA", "VQM63nnP", true},
        {"IA", "VQM64nnP", true},
        {"JA", "VQM64nnP", true},
        {"KA", "", false},
        {"ZA", "", false},
        {"eA", "", false},
        {"VIRTUAL1", "Virtual", true},
        {"virtual1", "", false},
        {"VIRTUA", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceManager::ModelName(c.id), c.model) << c.id;
        EXPECT_EQ(DeviceManager::IsSupportedModel(c.id), c.supported) << c.id;
    }
}

TEST(DeviceManager, RegistrationChecksTheId)
{
    struct Case
    {
        std::string id;
        bool accepted;
    };
    // Accepted IDs run up to 64 characters ("J" plus 63) and may hold '-' and '.', even "..". '/',
    // '\\', control bytes, non-ASCII bytes and a leading character the model table does not
    // support are refused, as is a 65-character ID.
    const std::vector<Case> cases = {
        {"E1", true},
        {"J" + std::string(63, 'x'), true},
        {"VIRTUAL-1", true},
        {"E..", true},
        {"J" + std::string(64, 'x'), false},
        {"E/x", false},
        {"E\\x", false},
        {"E\x01x", false},
        {"E\xC3\xA9", false},
        {"0123", false},
        {"K123", false},
        {"e123", false},
        {"virtual1", false},
    };
    const JString root = MakeRegistryFolder("RegistrationChecksTheId");
    DeviceManager registry(root);
    for (const Case& c : cases) {
        EXPECT_EQ(registry.RegisterDevice("Name", JString(c.id)), c.accepted) << c.id;
        // A refused ID leaves no folder on disk.
        EXPECT_EQ(FolderExists((root + JString(c.id)).StdString()), c.accepted) << c.id;
    }
    // "E/x" and "E\\x" must not have created an "E" folder through their separators.
    EXPECT_FALSE(FolderExists((root + "E").StdString()));
}

TEST(DeviceManager, DuplicateRegistrationIsRefused)
{
    DeviceManager registry(MakeRegistryFolder("DuplicateRegistrationIsRefused"));
    ASSERT_TRUE(registry.RegisterDevice("First", DeviceId));
    // The same ID again, typed or found, is refused, and the first registration keeps its name.
    EXPECT_FALSE(registry.RegisterDevice("Second", DeviceId));
    EXPECT_FALSE(registry.RegisterDevice("Third", Discovered()));
    ASSERT_EQ(registry.Devices.size(), 1u);
    EXPECT_EQ(registry.Devices[0]->Name, "First");
}

// A found device with a port or channel count out of range is never
// registered, so its numbers never reach a device file.
TEST(DeviceManager, FoundNumbersOutOfRangeAreNotRegistered)
{
    const JString root = MakeRegistryFolder("FoundNumbersOutOfRangeAreNotRegistered");
    DeviceManager registry(root);
    // Each case breaks one bound: ports must lie in 1..65535 and channel counts in 1..64.
    const std::pair<int, int> cases[] = {{65536000, 4}, {65536, 4}, {-1, 4},    {0, 4},
                                         {8080, 65535}, {8080, 65}, {8080, -1}, {8080, 0}};
    for (auto [port, channels] : cases) {
        FoundDeviceInfo info = Discovered();
        info.Port = port;
        info.Channels = channels;
        EXPECT_FALSE(registry.RegisterDevice("Front desk", info)) << port << " " << channels;
        EXPECT_FALSE(FolderExists((root + DeviceId).StdString()));
    }
    // The edges themselves register, and the channel count is written as a plain number.
    for (auto [port, channels] : {std::pair{65535, 64}, std::pair{1, 1}}) {
        FoundDeviceInfo edge = Discovered();
        edge.Port = port;
        edge.Channels = channels;
        EXPECT_TRUE(registry.RegisterDevice("Front desk", edge)) << port << " " << channels;
        EXPECT_NE(
            ReadText(InfoFile(root, DeviceId)).find(R"("Channels":)" + std::to_string(channels) + R"(,)"),
            std::string::npos);
        // Removing the device deletes its folder, so the next edge can register the same ID.
        registry.RemoveDevice(0);
    }
}

// A device whose file cannot be written is not registered: nothing is
// announced and the devices registered before stay as they were. A folder
// where the file goes stops root as well.
TEST(DeviceManager, ADeviceWhoseFileCannotBeWrittenIsNotRegistered)
{
    const JString root = MakeRegistryFolder("ADeviceWhoseFileCannotBeWrittenIsNotRegistered");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("First", "E1"));
    const std::string first = ReadText(InfoFile(root, "E1"));
    int announced = 0;
    registry.DeviceRegistered.Connect([&](Device*) { ++announced; }, DirectConnection);
    registry.DevicesChanged.Connect([&] { ++announced; }, DirectConnection);
    // A non-empty folder at info.json, or at info.json.tmp beside it, blocks the write either way.
    for (const char* blocked : {"/info.json/inside", "/info.json.tmp/inside"}) {
        SCOPED_TRACE(blocked);
        // Clears the previous case's folder so each blocked path is tried on its own.
        std::filesystem::remove_all((root + DeviceId).StdString());
        std::filesystem::create_directories((root + DeviceId + blocked).StdString());
        EXPECT_FALSE(registry.RegisterDevice("Second", Discovered()));
        EXPECT_FALSE(registry.RegisterDevice("Second", DeviceId));
        EXPECT_FALSE(registry.FindDevice(DeviceId));
    }
    EXPECT_EQ(announced, 0);
    ASSERT_EQ(registry.Devices.size(), 1u);
    EXPECT_EQ(registry.Devices[0]->Name, "First");
    EXPECT_EQ(ReadText(InfoFile(root, "E1")), first);
}

// Every key of the device file is read into its own member: each text has a
// value of its own, and each flag is tried set alone.
TEST(DeviceManager, EachKeyOfTheFileFillsItsOwnMember)
{
    const JString root = MakeRegistryFolder("EachKeyOfTheFileFillsItsOwnMember");
    WriteText(InfoFile(root, "E1"),
              R"({"Address":"127.0.0.5","AutoLogin":0,"Channels":8,"DisplayModel":"Display","Model":"Model",)"
              R"("Name":"Name","Password":"Password","Port":1,"SavePassword":0,"SupportPlayBack":0,)"
              R"("UserName":"User","Version":"1.2.3"})");
    // Each flag gets its own device file, copied from E1 with only that flag switched to 1, so a
    // member read from the wrong key shows up as a wrong flag.
    const char* const flags[] = {"AutoLogin", "SavePassword", "SupportPlayBack"};
    for (const char* flag : flags) {
        std::string text = ReadText(InfoFile(root, "E1"));
        // The replaced span is the quoted name, colon and digit: for AutoLogin, 9 + 4 = 13
        // characters, "AutoLogin":0.
        text.replace(text.find(std::string("\"") + flag + "\":0"), std::strlen(flag) + 4,
                     std::string("\"") + flag + "\":1");
        WriteText(InfoFile(root, ("F" + std::string(flag)).c_str()), text);
    }
    DeviceManager registry(root);
    registry.LoadDeviceList();
    const auto device = registry.FindDevice("E1");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Address, "127.0.0.5");
    EXPECT_EQ(device->DisplayModel, "Display");
    EXPECT_EQ(device->Model, "Model");
    EXPECT_EQ(device->Name, "Name");
    EXPECT_EQ(device->Password, "Password");
    EXPECT_EQ(device->UserName, "User");
    EXPECT_EQ(device->Version, "1.2.3");
    EXPECT_EQ(device->Port, 1);
    EXPECT_EQ(device->Channels, 8);
    for (const char* flag : flags) {
        SCOPED_TRACE(flag);
        const auto flagged = registry.FindDevice(("F" + std::string(flag)).c_str());
        ASSERT_TRUE(flagged);
        // On each device exactly one flag is true, the one its file switched on.
        EXPECT_EQ(flagged->AutoLogin, flag == flags[0]);
        EXPECT_EQ(flagged->SavePassword, flag == flags[1]);
        EXPECT_EQ(flagged->SupportPlayBack, flag == flags[2]);
    }
}

TEST(DeviceManager, DiscoveredDeviceFile)
{
    const JString root = MakeRegistryFolder("DiscoveredDeviceFile");
    DeviceManager registry(root);
    std::vector<Device*> announced;
    registry.DeviceRegistered.Connect([&](Device* device) { announced.push_back(device); }, DirectConnection);
    ASSERT_TRUE(registry.RegisterDevice("Front desk", Discovered()));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], registry.Devices[0].get());
    // Keys are written sorted and compact, the user name and password empty, flags as 0 or 1, and
    // SupportPlayBack taken from the found device.
    EXPECT_EQ(
        ReadText(InfoFile(root, DeviceId)),
        R"({"Address":"127.0.0.1","AutoLogin":0,"Channels":4,"DisplayModel":"Recorder 4","Model":"VQM6204P",)"
        R"("Name":"Front desk","Password":"","Port":8080,"SavePassword":0,"SupportPlayBack":1,"UserName":"",)"
        R"("Version":"2.1.0"})");
    // The device file is readable and writable by its owner only.
    EXPECT_EQ(FileMode(InfoFile(root, DeviceId)), 0600);
}

TEST(DeviceManager, NewRegistryReloadsDevices)
{
    const JString root = MakeRegistryFolder("NewRegistryReloadsDevices");
    {
        // This registry goes out of scope before the reload, so the second one reads only what
        // reached disk.
        DeviceManager registry(root);
        ASSERT_TRUE(registry.RegisterDevice("Front desk", Discovered()));
        ASSERT_TRUE(registry.RegisterDevice("Typed", "VIRTUAL7"));
        Device& device = *registry.Devices[0];
        device.UserName = "admin";
        device.Password = "secret";
        device.SavePassword = true;
        ASSERT_TRUE(device.Save());
        // Without SavePassword the password stays out of the file and reloads as empty.
        registry.Devices[1]->Password = "unsaved";
        ASSERT_TRUE(registry.Devices[1]->Save());
    }
    const std::string text = ReadText(InfoFile(root, DeviceId));
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // A saved password is stored sealed, with the "enc1:" prefix, never in clear.
    EXPECT_NE(text.find(R"("Password":"enc1:)"), std::string::npos);
    EXPECT_EQ(ReadText(InfoFile(root, "VIRTUAL7")).find("unsaved"), std::string::npos);

    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 2u);
    const auto found = registry.FindDevice(DeviceId);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name, "Front desk");
    // Loading also copies the name into Status.DeviceName.
    EXPECT_EQ(found->Status.DeviceName, "Front desk");
    EXPECT_EQ(found->UserName, "admin");
    EXPECT_EQ(found->Password, "secret");
    EXPECT_EQ(found->Model, "VQM6204P");
    EXPECT_EQ(found->Port, 8080);
    EXPECT_EQ(found->Channels, 4);
    EXPECT_TRUE(found->SupportPlayBack);
    // Without AutoLogin the loaded device stays Disconnected.
    EXPECT_EQ(found->ConnectState, Disconnected);
    const auto typed = registry.FindDevice("VIRTUAL7");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->Name, "Typed");
    EXPECT_EQ(typed->Password, "");
}

TEST(DeviceManager, ClearTextPasswordIsAcceptedAndSealedOnSave)
{
    const JString root = MakeRegistryFolder("ClearTextPassword");
    WriteText(InfoFile(root, DeviceId), ValidFile);
    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 1u);
    Device& device = *registry.Devices[0];
    // A password without the sealed prefix is taken as clear text on load.
    EXPECT_EQ(device.Password, "old-secret");
    ASSERT_TRUE(device.Save());
    const std::string text = ReadText(InfoFile(root, DeviceId));
    EXPECT_EQ(text.find("old-secret"), std::string::npos);
    EXPECT_NE(text.find(R"("Password":"enc1:)"), std::string::npos);
    // The key file is owner-only.
    EXPECT_EQ(FileMode(PasswordProtection::KeyFilePath().StdString()), 0600);

    DeviceManager again(root + "");
    again.LoadDeviceList();
    ASSERT_EQ(again.Devices.size(), 1u);
    // A fresh registry over the same folder opens the sealed password back to its clear text.
    EXPECT_EQ(again.Devices[0]->Password, "old-secret");
}

// A password that cannot be sealed is not saved, neither in clear nor left
// out: the save fails and the file keeps what it held. A folder in the key
// file's place stops root as well.
TEST(DeviceManager, APasswordThatCannotBeSealedIsNotSaved)
{
    const JString root = MakeRegistryFolder("APasswordThatCannotBeSealedIsNotSaved");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("Front desk", DeviceId));
    Device& device = *registry.Devices[0];
    const std::string before = ReadText(InfoFile(root, DeviceId));
    const std::string key = PasswordProtection::KeyFilePath().StdString();
    // Removes any key file left by earlier tests and puts a non-empty folder at its path, which a
    // plain remove or rename over it cannot replace.
    std::filesystem::remove(key);
    std::filesystem::create_directories(key + "/inside");
    device.Password = "secret";
    device.SavePassword = true;
    EXPECT_FALSE(device.Save());
    EXPECT_EQ(ReadText(InfoFile(root, DeviceId)), before);
    // The key path is shared between tests, so the folder must go for later tests to create the
    // key again.
    std::filesystem::remove_all(key);
}

TEST(DeviceManager, SealedPasswordsDiffer)
{
    JString first, second, opened;
    ASSERT_TRUE(PasswordProtection::Protect("same", first));
    ASSERT_TRUE(PasswordProtection::Protect("same", second));
    // Sealing the same password twice gives different texts.
    EXPECT_NE(first, second);
    ASSERT_TRUE(PasswordProtection::Unprotect(first, opened));
    EXPECT_EQ(opened, "same");
    JString tampered = first;
    // Replaces the last two characters; Unprotect must notice and refuse.
    tampered = JString(first.StdString().substr(0, first.StdString().size() - 2) + "AA");
    EXPECT_FALSE(PasswordProtection::Unprotect(tampered, opened));
    EXPECT_EQ(FileMode(PasswordProtection::KeyFilePath().StdString()), 0600);
}

TEST(DeviceManager, FolderWhoseFileDoesNotLoadIsRemoved)
{
    // Each of the twelve keys is removed in turn from ValidFile, and each such file must fail to
    // load, so every key is required.
    const char* const keys[] = {"Address",  "AutoLogin", "Channels", "DisplayModel", "Model",
                                "Name",     "Password",  "Port",     "SavePassword", "SupportPlayBack",
                                "UserName", "Version"};
    const JString root = MakeRegistryFolder("FolderWhoseFileDoesNotLoad");
    std::vector<std::string> broken;
    for (const char* key : keys) {
        std::string text = ValidFile;
        const std::size_t start = text.find(std::string("\"") + key + "\"");
        // end is the comma or closing brace after the key's value. No value in ValidFile holds
        // either, so the whole pair is found.
        const std::size_t end = text.find_first_of(",}", text.find(':', start) + 1);
        // The pair's trailing comma goes with it.
        text.erase(start, end - start + (text[end] == ',' ? 1 : 0));
        // Removing the last key, Version, leaves "admin",} at the end, so the comma before the
        // brace is erased too.
        if (text[text.size() - 2] == ',')
            text.erase(text.size() - 2, 1);
        broken.push_back(text);
    }
    broken.push_back("not json");
    // A file holding a single key, and one whose Port is a string, must fail as well; 9 is the
    // length of "Port":80.
    broken.push_back(R"({"Address":1})");
    const std::string wrongType =
        std::string(ValidFile).replace(ValidFile.find("\"Port\":80"), 9, "\"Port\":\"80\"");
    broken.push_back(wrongType);
    for (std::size_t i = 0; i < broken.size(); ++i)
        WriteText(InfoFile(root, ("E" + std::to_string(i)).c_str()), broken[i]);
    WriteText(InfoFile(root, "EGOOD"), ValidFile);
    // A folder with no info.json is removed too.
    WriteText((root + "EMPTY/other").StdString(), "");

    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 1u);
    EXPECT_EQ(registry.Devices[0]->ID, "EGOOD");
    for (std::size_t i = 0; i < broken.size(); ++i)
        EXPECT_FALSE(FolderExists((root + ("E" + std::to_string(i)).c_str()).StdString())) << broken[i];
    EXPECT_FALSE(FolderExists((root + "EMPTY").StdString()));
}

TEST(DeviceManager, ChannelsAndPortMayBeFlags)
{
    const JString root = MakeRegistryFolder("ChannelsAndPortMayBeFlags");
    std::string text = ValidFile;
    // 12 is the length of "Channels":8, and 9 that of "Port":80.
    text.replace(text.find("\"Channels\":8"), 12, "\"Channels\":true");
    text.replace(text.find("\"Port\":80"), 9, "\"Port\":false");
    WriteText(InfoFile(root, DeviceId), text);
    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 1u);
    // A boolean reads as a number: true gives 1 channel and false port 0, and the device still
    // loads and keeps its folder.
    EXPECT_EQ(registry.Devices[0]->Channels, 1);
    EXPECT_EQ(registry.Devices[0]->Port, 0);
    EXPECT_TRUE(FolderExists((root + DeviceId).StdString()));
}

TEST(DeviceManager, UnsupportedFolderIsSkippedAndKept)
{
    const JString root = MakeRegistryFolder("UnsupportedFolderIsSkipped");
    // IDs the model table does not support are skipped on load; unlike folders whose file does not
    // load, their folders and files stay intact.
    WriteText(InfoFile(root, "0ABC"), ValidFile);
    WriteText(InfoFile(root, "virtual1"), ValidFile);
    DeviceManager registry(root);
    registry.LoadDeviceList();
    EXPECT_TRUE(registry.Devices.empty());
    EXPECT_EQ(ReadText(InfoFile(root, "0ABC")), ValidFile);
    EXPECT_EQ(ReadText(InfoFile(root, "virtual1")), ValidFile);
}

TEST(DeviceManager, AutoLoginStartsConnecting)
{
    const JString root = MakeRegistryFolder("AutoLoginStartsConnecting");
    std::string text = ValidFile;
    text.replace(text.find("\"AutoLogin\":0"), 13, "\"AutoLogin\":1");
    // The login it starts stays on this machine.
    text.replace(text.find("10.0.0.5"), 8, "127.0.0.1");
    text.replace(text.find("\"Port\":80"), 9, "\"Port\":1");
    WriteText(InfoFile(root, "F1"), text);
    WriteText(InfoFile(root, "F2"), ValidFile);
    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 2u);
    // The login starts during LoadDeviceList, so F1 is already Connecting when it returns, while
    // F2 without AutoLogin is not.
    EXPECT_EQ(registry.FindDevice("F1")->ConnectState, Connecting);
    EXPECT_EQ(registry.FindDevice("F2")->ConnectState, Disconnected);
}

TEST(DeviceManager, RemoveDeviceAnnouncesTheIndexFirst)
{
    const JString root = MakeRegistryFolder("RemoveDeviceAnnouncesTheIndexFirst");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("One", "E1"));
    ASSERT_TRUE(registry.RegisterDevice("Two", "E2"));
    std::vector<std::string> events;
    registry.DeviceUnregistered.Connect(
        [&](int index) { events.push_back("unregistered " + std::to_string(index)); }, DirectConnection);
    registry.DevicesChanged.Connect([&] { events.push_back("changed"); }, DirectConnection);

    // Indices out of range do nothing and emit nothing.
    registry.RemoveDevice(-1);
    registry.RemoveDevice(2);
    EXPECT_TRUE(events.empty());
    registry.RemoveDevice(0);
    // DeviceUnregistered carries the removed index before DevicesChanged is emitted, and the
    // folder of E1 goes with it.
    EXPECT_EQ(events, (std::vector<std::string>{"unregistered 0", "changed"}));
    ASSERT_EQ(registry.Devices.size(), 1u);
    EXPECT_EQ(registry.Devices[0]->ID, "E2");
    EXPECT_FALSE(FolderExists((root + "E1").StdString()));
    EXPECT_TRUE(FolderExists((root + "E2").StdString()));
    EXPECT_FALSE(registry.FindDevice("E1"));
}

// The registry against the test recorder, found by a scan confined to
// loopback and the recorder's discovery port. The registry's scanner reports
// through queued signals, which this thread runs as the GUI thread would.
class DeviceManagerRecorder : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        mIdentity.Password = "secret";
        ASSERT_TRUE(WriteDefaultFixture(mFolder + "/Recorder", mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder + "/Recorder"));
        ASSERT_TRUE(mRecorder.StartDiscovery());
        setenv("PARLON_SCAN_ADDRESSES", "127.0.0.1", 1);
        setenv("PARLON_SCAN_PORT", std::to_string(mRecorder.Discovery().Port()).c_str(), 1);
        // Makes this thread the one queued signals are delivered to, so PumpUntil can run the
        // scanner's reports here.
        JSignalSlot::SetThreadID(JThread::CurrentThreadID());
    }

    void TearDown() override
    {
        JSignalSlot::ExecAll();
        JSignalSlot::SetThreadID({});
    }

    std::string mFolder;
    RecorderIdentity mIdentity;
    TestRecorder mRecorder;
};

TEST_F(DeviceManagerRecorder, ScanLooksOnlyWhereTheEnvironmentSays)
{
    DeviceManager registry(JString(mFolder + "/Devices/"));
    std::vector<int> progress;
    // A direct connection, so each progress value is recorded as it is emitted.
    registry.ScanProgressChanged.Connect([&](int value) { progress.push_back(value); }, DirectConnection);
    registry.ScanDevice();
    // Keeps running queued signals until the last progress value is 100.
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 100; }));
    // One thread, from 127.0.0.1 only: three passes, three requests.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(mRecorder.Discovery().Requests().size(), 3u);
    ASSERT_EQ(registry.FoundDevices.size(), 1u);
    EXPECT_EQ(registry.FoundDevices[0]->Info.ID.StdString(), mIdentity.ID);
    EXPECT_EQ(registry.FoundDevices[0]->Info.Port, mRecorder.Port());
}

TEST_F(DeviceManagerRecorder, ADiscoveredRecorderLogsInAndAgainAfterARestart)
{
    const JString root(mFolder + "/Devices/");
    {
        DeviceManager registry(root);
        registry.ScanDevice();
        // Waits for the scan to end with exactly the test recorder found.
        ASSERT_TRUE(
            PumpUntil([&] { return !registry.Scanner.Running() && registry.FoundDevices.size() == 1; }));
        const FoundDeviceInfo info = registry.FoundDevices[0]->Info;
        ASSERT_TRUE(registry.RegisterDevice("Front desk", info));
        // Registering a found device marks its scan entry Registered.
        EXPECT_TRUE(registry.FoundDevices[0]->Registered);
        std::shared_ptr<Device> device = registry.FindDevice(info.ID);
        ASSERT_TRUE(device);
        // As the registration window does once the operator has named the login.
        {
            std::lock_guard lock(device->Mutex);
            device->UserName = JString(mIdentity.UserName);
            device->Password = JString(mIdentity.Password);
            device->SavePassword = true;
            device->AutoLogin = true;
            ASSERT_TRUE(device->Save());
            device->LoginImpl();
        }
        ASSERT_TRUE(PumpUntil([&] { return Seen(device->ConnectState, Connected); }));
    }

    // The restarted registry logs in on its own, because AutoLogin and the sealed password were
    // saved.
    DeviceManager registry(root);
    registry.LoadDeviceList();
    ASSERT_EQ(registry.Devices.size(), 1u);
    std::shared_ptr<Device> device = registry.Devices[0];
    EXPECT_EQ(device->ID.StdString(), mIdentity.ID);
    EXPECT_EQ(device->Name, "Front desk");
    EXPECT_EQ(device->Address, "127.0.0.1");
    EXPECT_EQ(device->Port, mRecorder.Port());
    EXPECT_EQ(device->Channels, mIdentity.Channels);
    ASSERT_TRUE(PumpUntil([&] { return Seen(device->ConnectState, Connected); }));
}

} // namespace
