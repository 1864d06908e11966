#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/FileDialog.h>
#include <app/shell/MainWindow.h>
#include <app/shell/PopupCloseTimer.h>
#include <app/shell/PopupKeeper.h>
#include <app/shell/PopupNotesTextBox.h>
#include <app/shell/RecordPopupWindow.h>
#include <app/shell/TabPageBase.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>
#include <app/shell/WaitWindow.h>

#include "support/EmptyPhoneBook.h"
#include "support/LanguageGuard.h"
#include "support/ServicesGuard.h"
#include "ScriptedFileDialog.h"
#include "SdlClicks.h"
#include "ShownWindows.h"
#include "WindowPicture.h"
#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderFixture.h"
#include "recorder/RecorderIndexFile.h"
#include "recorder/TestRecorder.h"
#include "support/OffscreenApplication.h"
#include "support/TestEnvironment.h"
#include "support/UiLoop.h"
#include "support/WaitFor.h"

#include <corekit/JFilePath.h>
#include <viewkit/JButton.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The call and record-note popups of the main window, end to end: a test
// recorder on loopback registered and online, its lines' status pushed over
// its status socket, the popups on SDL's offscreen 1024 x 768 display.

namespace {

using namespace std::chrono_literals;

// A stand-in without hooks: the main window asks it nothing.
template <typename Hooks> MainWindowPages::HookedFactory<Hooks> Hookless(JTabPage::TabButtonMode mode)
{
    return [mode] { return HookedPage<Hooks>{new TabPageBase(mode), nullptr}; };
}

MainWindowPages StubPages()
{
    MainWindowPages pages;
    auto page = [](JTabPage::TabButtonMode mode) { return [mode] { return new TabPageBase(mode); }; };
    pages.MakeMonitorPage = Hookless<MonitorPageHooks>(JTabPage::WithTabButton);
    pages.MakeRecordPage = Hookless<RecordPageHooks>(JTabPage::WithTabButton);
    pages.MakeUserPage = page(JTabPage::WithTabButton);
    pages.MakeSettingPage = Hookless<SettingPageHooks>(JTabPage::WithTabButton);
    pages.MakeContactsPage = page(JTabPage::WithTabButton);
    pages.MakeBackupsPage = page(JTabPage::WithTabButton);
    pages.MakeDeviceManagePage = Hookless<DeviceManagePageHooks>(JTabPage::WithoutTabButton);
    pages.MakeDownloadPage = page(JTabPage::WithoutTabButton);
    return pages;
}

bool TipShows(JWidget* mainWindow, const char* word)
{
    const JString& text = Language::Instance()->TranslateWord(word);
    for (TipWindow* tip : Shown<TipWindow>(mainWindow))
        if (tip->TextLabel()->Text() == text)
            return true;
    return false;
}

// A device job that holds the device's request mutex, as a firmware upgrade
// does for up to an hour, until the object goes; at the latest after the
// watchdog's time, so that a window thread waiting for it fails the test
// rather than hanging it.
class RequestInProgress
{
public:
    explicit RequestInProgress(Device& device)
        : mThread([this, &device] {
              std::lock_guard request(device.Mutex);
              std::unique_lock lock(mMutex);
              mHeld = true;
              mChanged.notify_all();
              mGaveUp = !mChanged.wait_for(lock, UiLoop::WatchdogTime, [this] { return mDone; });
          })
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mHeld; });
    }
    ~RequestInProgress()
    {
        {
            std::lock_guard lock(mMutex);
            mDone = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    // The job let go of the mutex by itself: someone waited for it.
    bool GaveUp()
    {
        std::lock_guard lock(mMutex);
        return mGaveUp;
    }
    RequestInProgress(const RequestInProgress&) = delete;
    RequestInProgress& operator=(const RequestInProgress&) = delete;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mDone = false;
    bool mGaveUp = false;
    std::thread mThread;
};

// The recording that the fixture's second line finished last.
constexpr int RecordChannel = 2;
constexpr int RecordSlot = 3;
const RecorderSlot LastRecording{2024, 5, 3, 10, 20, 30, 0, 0, 65, "5559876", "", "first note"};

class PopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SoftwareSettings* settings = SoftwareSettings::Instance();
        settings->Language = Language::English;
        settings->StatusPopup = true;
        settings->StatusPopupComingCall = true;
        settings->StatusPopupOutgoingCall = true;
        settings->StatusPopupStrangeNumber = false;
        settings->StatusPopupLocation = 1;
        settings->StatusPopupTime = 0;
        settings->NotesPopup = false;
        settings->NotesPopupLocation = 0;
        settings->NotesPopupTime = 0;
        mWindow = new MainWindow(nullptr, StubPages());
        mWindow->mName = "MainWindow";
        mAlive = mWindow->SlotToken();
        UI::Init();
        mWindow->SetVisible(true);
    }

    void TearDown() override
    {
        Unregister();
        if (!mAlive.expired())
            delete mWindow;
        EXPECT_TRUE(EmptyPhoneBook());
    }

    // A recorder with four lines (or as many as asked for), whose second
    // line holds recordings, registered and online; its login is the
    // administrator, or the account of that name (of the same password)
    // that the fixture's user list gets.
    void AddRecorder(const std::string& suffix = "1", int lines = 4, const nlohmann::json& account = {})
    {
        RecorderIdentity identity;
        identity.ID = "EPOPUPTEST000000000" + suffix;
        identity.Password = "secret";
        identity.Channels = lines;
        mFolder = MakeTestFolder(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                 "." + suffix);
        ASSERT_TRUE(WriteDefaultFixture(mFolder, identity));
        RecorderSlot earlier = LastRecording;
        earlier.Hour = 9;
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 5, 3, RecordChannel,
                                                {{0, earlier}, {RecordSlot, LastRecording}}));
        if (!account.is_null()) {
            RecorderFixture fixture(mFolder);
            auto users = fixture.Read(RecorderFixture::UsersFile);
            ASSERT_TRUE(users);
            nlohmann::json user = (*users)["UserList"][0];
            user.update(account);
            (*users)["UserList"].push_back(user);
            ASSERT_TRUE(fixture.Write(RecorderFixture::UsersFile, *users));
            identity.UserName = user["UserName"].get<std::string>();
        }
        mRecorder = std::make_unique<TestRecorder>();
        ASSERT_TRUE(mRecorder->Start(mFolder));
        DeviceManager& registry = DeviceManager::Instance();
        const FoundDeviceInfo info{identity.ID.c_str(),
                                   identity.Model.c_str(),
                                   identity.DisplayModel.c_str(),
                                   identity.Version.c_str(),
                                   "127.0.0.1",
                                   mRecorder->Port(),
                                   identity.Channels,
                                   false};
        ASSERT_TRUE(registry.RegisterDevice("Front desk", info));
        mDevice = registry.FindDevice(info.ID);
        ASSERT_TRUE(mDevice);
        mDevice->UserName = JString(identity.UserName);
        mDevice->Password = JString(identity.Password);
        {
            std::lock_guard lock(mDevice->Mutex);
            mDevice->LoginImpl();
        }
        Device* device = mDevice.get();
        ASSERT_TRUE(UiLoop::RunUntil([device] { return device->ConnectState == Connected; }));
    }

    // Two recorders, "1" (mFirstRecorder, mFirst) and "2" (mRecorder,
    // mDevice), whose unknown callers and finished recordings open popups.
    void AddTwoRecorders()
    {
        SoftwareSettings* settings = SoftwareSettings::Instance();
        settings->StatusPopupStrangeNumber = true;
        settings->NotesPopup = true;
        AddRecorder("1");
        mFirstRecorder = std::move(mRecorder);
        mFirst = std::move(mDevice);
        AddRecorder("2");
    }

    void Unregister()
    {
        DeviceManager& registry = DeviceManager::Instance();
        for (std::shared_ptr<Device>* device : {&mDevice, &mFirst}) {
            for (size_t index = 0; *device && index < registry.Devices.size(); ++index)
                if (registry.Devices[index] == *device)
                    registry.UnregisterDevice(int(index));
            device->reset();
        }
    }

    struct LineStatus
    {
        int channel;
        int state;
        int ring;
        std::string number;
    };

    static std::string Status(const std::vector<LineStatus>& lines)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const LineStatus& line : lines)
            list.push_back({{"Channel", line.channel},
                            {"State", line.state},
                            {"Ring", line.ring},
                            {"PhoneNumber", line.number}});
        return nlohmann::json{{"ChannelList", list}}.dump();
    }
    static std::string Status(int channel, int state, int ring, const std::string& number)
    {
        return Status({{channel, state, ring, number}});
    }

    // Pushes the lines' status in one message of the recorder, and runs the
    // GUI loop until the main window has taken it for the device.
    void PushLines(TestRecorder& recorder, const Device* device, const std::vector<LineStatus>& lines)
    {
        ASSERT_EQ(recorder.PushStatus(Status(lines)), 1u);
        ASSERT_TRUE(UiLoop::RunUntil([&] {
            const PopupChannelState* states = mWindow->Popups()->States(device);
            for (const LineStatus& line : lines)
                if (!states || states[line.channel - 1].LastState != line.state ||
                    states[line.channel - 1].LastRing != line.ring)
                    return false;
            return true;
        }));
    }
    void PushLine(int channel, int state, int ring, const std::string& number = "")
    {
        PushLines(*mRecorder, mDevice.get(), {{channel, state, ring, number}});
    }

    // A call on the recording line ends: the device asks the recorder for
    // the line's latest recording and reports it.
    void FinishRecording(size_t popupsAfter)
    {
        PushLine(RecordChannel, 2, 0);
        PushLine(RecordChannel, 1, 0);
        ASSERT_TRUE(
            UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).size() == popupsAfter; }));
    }

    static void Press(JWidget* widget) { QueueClick(widget, {widget->Width() / 2, widget->Height() / 2}); }

    LanguageGuard mLanguage;
    ServicesGuard mServices;
    OffscreenApplication mApplication;
    MainWindow* mWindow = nullptr;
    std::weak_ptr<const void> mAlive;
    std::string mFolder;
    std::unique_ptr<TestRecorder> mRecorder;
    std::shared_ptr<Device> mDevice;
    std::unique_ptr<TestRecorder> mFirstRecorder;
    std::shared_ptr<Device> mFirst;
};

TEST_F(PopupTest, ARingingLineOpensOnePopupPerCallInTheChosenCorner)
{
    ContactItem contact;
    contact.Name = "Ada Lovelace";
    contact.CompanyName = "Analytical Engines";
    contact.PhoneNumber = "5551234";
    contact.Note = "Prefers mornings";
    ASSERT_TRUE(ContactManager::Instance()->AddContact(contact));
    AddRecorder();

    struct Corner
    {
        int location;
        JRect rect;
    };
    for (const Corner& corner : {Corner{1, {574, 488, 1013, 757}}, Corner{0, {10, 488, 449, 757}}}) {
        SCOPED_TRACE(corner.location);
        SoftwareSettings::Instance()->StatusPopupLocation = corner.location;
        std::vector<CallPopupWindow*> popups;
        {
            // A job on the device does not hold the popup back.
            RequestInProgress upgrade(*mDevice);
            PushLine(1, 3, 1, "5551234");
            EXPECT_TRUE(Shown<CallPopupWindow>(mWindow).empty()) << "a popup at the first ring";
            PushLine(1, 3, 2, "5551234");
            popups = Shown<CallPopupWindow>(mWindow);
            EXPECT_FALSE(upgrade.GaveUp()) << "the window waited for the device's request mutex";
        }
        ASSERT_EQ(popups.size(), 1u);
        CallPopupWindow* popup = popups[0];
        EXPECT_EQ(popup->Geometry(), corner.rect);
        EXPECT_EQ(popup->Title(), Language::Instance()->TranslateWord("IncomingCall"));
        EXPECT_EQ(popup->NumberLabel()->Text(), "5551234");
        EXPECT_EQ(popup->NameLabel()->Text(), "Ada Lovelace");
        EXPECT_EQ(popup->CompanyLabel()->Text(), "Analytical Engines");
        EXPECT_EQ(popup->NotesBox()->Text(), "Prefers mornings");
        EXPECT_FALSE(popup->AddContactButton()->Enabled());
        // The rest of the call opens no second popup; on hook ends it.
        PushLine(1, 3, 3, "5551234");
        PushLine(1, 4, 0, "5551234");
        EXPECT_EQ(Shown<CallPopupWindow>(mWindow).size(), 1u);
        PushLine(1, 1, 0);
        popup->ClosePopup();
        ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).empty(); }));
    }

    // Dialling out to a number the phone book lacks: only with popups for
    // unknown numbers.
    PushLine(2, 5, 0, "5550000");
    EXPECT_TRUE(Shown<CallPopupWindow>(mWindow).empty());
    PushLine(2, 1, 0);
    SoftwareSettings::Instance()->StatusPopupStrangeNumber = true;
    PushLine(2, 5, 0, "5550000");
    std::vector<CallPopupWindow*> popups = Shown<CallPopupWindow>(mWindow);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->Title(), Language::Instance()->TranslateWord("OutgoingCall"));
    EXPECT_EQ(popups[0]->NumberLabel()->Text(), "5550000");
    EXPECT_EQ(popups[0]->NameLabel()->Text(), "");
    EXPECT_EQ(popups[0]->NotesBox()->Text(), "");
    EXPECT_TRUE(popups[0]->AddContactButton()->Enabled());
}

TEST_F(PopupTest, AFinishedRecordingOpensTheNotePopupWhoseSaveReachesTheRecorder)
{
    SoftwareSettings::Instance()->NotesPopup = true;
    AddRecorder();
    FinishRecording(1);
    RecordPopupWindow* popup = Shown<RecordPopupWindow>(mWindow)[0];
    EXPECT_EQ(popup->Geometry(), (JRect{10, 488, 449, 757}));
    EXPECT_EQ(popup->Title(), Language::Instance()->TranslateWord("RecordNotes"));
    EXPECT_EQ(popup->NumberLabel()->Text(), "5559876");
    EXPECT_EQ(popup->NotesBox()->Text(), "first note");

    popup->NotesBox()->SetText("Call back on Friday");
    mRecorder->ClearRequests();
    Press(popup->SaveNotesButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).empty(); }));
    EXPECT_TRUE(TipShows(mWindow, "OperationSucceeded"));
    std::vector<nlohmann::json> edits;
    for (const RecorderRequest& request : mRecorder->Requests())
        if (request.Target.starts_with("/Device/EditRecordNotes"))
            edits.push_back(nlohmann::json::parse(request.Body));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], (nlohmann::json{{"Channel", RecordChannel},
                                        {"Date", "2024-05-03"},
                                        {"Index", RecordSlot},
                                        {"Notes", "Call back on Friday"}}));
    auto day = RecorderIndexFile::ReadDay(mFolder, 2024, 5, 3, RecordChannel);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->at(RecordSlot).Notes, "Call back on Friday");

    // A refused save keeps the popup and the text; the tip gives the
    // device's reason.
    mRecorder->Refuse("EditRecordNotes", {"Record is locked", "录音已锁定", "錄音已鎖定"});
    FinishRecording(1);
    popup = Shown<RecordPopupWindow>(mWindow)[0];
    popup->NotesBox()->SetText("Call back on Monday");
    Press(popup->SaveNotesButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        for (TipWindow* tip : Shown<TipWindow>(mWindow))
            if (tip->TextLabel()->Text() == "Record is locked")
                return true;
        return false;
    }));
    ASSERT_EQ(Shown<RecordPopupWindow>(mWindow).size(), 1u);
    EXPECT_EQ(Shown<RecordPopupWindow>(mWindow)[0]->NotesBox()->Text(), "Call back on Monday");
}

// A call popup keeps the call popup time and a note popup the note popup
// time, each its own: with one kept until closed and the other for five
// minutes, the deadline on the popups' timer is the timed one's, whichever
// kind it is.
TEST_F(PopupTest, EachKindOfPopupKeepsItsOwnTime)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->StatusPopupStrangeNumber = true;
    settings->NotesPopup = true;
    AddRecorder();
    for (const bool callsTimed : {true, false}) {
        SCOPED_TRACE(callsTimed ? "calls timed, notes until closed" : "calls until closed, notes timed");
        settings->StatusPopupTime = callsTimed ? 300 : 0;
        settings->NotesPopupTime = callsTimed ? 0 : 300;
        PushLine(1, 3, 2, "5551234");
        FinishRecording(1);
        const std::vector<CallPopupWindow*> calls = Shown<CallPopupWindow>(mWindow);
        const std::vector<RecordPopupWindow*> notes = Shown<RecordPopupWindow>(mWindow);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(notes.size(), 1u);
        ContactPopupWindow* timed = callsTimed ? static_cast<ContactPopupWindow*>(calls[0]) : notes[0];
        ContactPopupWindow* untimed = callsTimed ? static_cast<ContactPopupWindow*>(notes[0]) : calls[0];
        const std::shared_ptr<PopupCloseTimer> timer = PopupCloseTimer::Shared();
        EXPECT_EQ(timer->Pending(), 1u);
        untimed->ClosePopup();
        EXPECT_EQ(timer->Pending(), 1u) << "the deadline was the other kind's";
        timed->ClosePopup();
        EXPECT_EQ(timer->Pending(), 0u);
        PushLine(1, 1, 0);
        ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<ContactPopupWindow>(mWindow).empty(); }));
    }
}

// The operator clicks Save again while the first save waits on the
// recorder: the click does nothing, and one edit reaches the recorder.
TEST_F(PopupTest, ASecondSaveClickWhileTheFirstRunsSendsNothing)
{
    UiLoop::Watchdog watchdog;
    SoftwareSettings::Instance()->NotesPopup = true;
    AddRecorder();
    FinishRecording(1);
    RecordPopupWindow* popup = Shown<RecordPopupWindow>(mWindow)[0];
    popup->NotesBox()->SetText("Call back on Friday");
    mRecorder->ClearRequests();
    mRecorder->Delay("EditRecordNotes", std::chrono::milliseconds(500));
    Press(popup->SaveNotesButton());
    Press(popup->SaveNotesButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).empty(); }));
    EXPECT_TRUE(UiLoop::RunUntil([&] { return Shown<WaitWindow>(mWindow).empty(); }));
    size_t edits = 0;
    for (const RecorderRequest& request : mRecorder->Requests())
        edits += request.Target.starts_with("/Device/EditRecordNotes");
    EXPECT_EQ(edits, 1u);
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(PopupTest, PopupsStayUntilClosedTimedOutOrDone)
{
    // One second closes a popup.
    CallPopupWindow::Show(mWindow, "5551234", false, 1, 1);
    ASSERT_EQ(Shown<CallPopupWindow>(mWindow).size(), 1u);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).empty(); }));

    // A press, a key or typed text in a record popup's notes stops its one
    // second; a popup opened after them with two seconds tells when theirs
    // would have run out.
    RecordItem record;
    record.Channel = 1;
    record.StartTime = "2024-05-03 10:20:30";
    for (int popup = 0; popup < 3; ++popup)
        RecordPopupWindow::Show(mWindow, "EPOPUPTEST0000000000", record, 0, 1);
    std::vector<RecordPopupWindow*> popups = Shown<RecordPopupWindow>(mWindow);
    ASSERT_EQ(popups.size(), 3u);
    JMouseEvent press(JEvent::MousePress, {5, 5}, 0, JMouseButtonLeft);
    JKeyEvent key(JEvent::KeyPress, JKeyRight, 0);
    JTextEvent text("x");
    JEvent* work[] = {&press, &key, &text};
    for (size_t index = 0; index < popups.size(); ++index)
        JApplication::SendEvent(popups[index]->NotesBox(), work[index]);
    CallPopupWindow::Show(mWindow, "5551234", false, 1, 2);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).empty(); }));
    EXPECT_EQ(Shown<RecordPopupWindow>(mWindow), popups);

    // A press in the main window leaves them shown.
    QueueClick(mWindow, {500, 300});
    ASSERT_TRUE(UiLoop::RunUntil(
        [] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }));
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    EXPECT_EQ(Shown<RecordPopupWindow>(mWindow), popups);

    // The close button closes.
    Press(popups[0]->ClosePopupButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).size() == 2; }));
}

// From a worker thread: until the condition, checked on the UI thread, holds.
bool WaitOnUiThread(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
    bool met = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!UiLoop::RunOnUiThread([&] { met = condition(); }))
            return false;
        if (met)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The operator in the contact editor that the popup's add button opened:
// once a popup opened meanwhile with two seconds has timed out (so the first
// popup's one second has run out too), the popup is looked at, and the
// contact is confirmed under that name.
void ConfirmContactAfterTwoSeconds(JWidget* mainWindow, CallPopupWindow* popup, const char* name,
                                   bool& popupStillShown)
{
    EditContactWindow* editor = nullptr;
    ASSERT_TRUE(WaitOnUiThread([&] {
        editor = dynamic_cast<EditContactWindow*>(popup->FindChild("EditContactWindow"));
        return editor && editor->Visible(false);
    }));
    ASSERT_TRUE(UiLoop::RunOnUiThread([&] { CallPopupWindow::Show(mainWindow, "5551111", false, 0, 2); }));
    ASSERT_TRUE(WaitOnUiThread([&] {
        for (CallPopupWindow* each : Shown<CallPopupWindow>(mainWindow))
            if (each->Number() == "5551111")
                return false;
        return true;
    }));
    ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
        popupStillShown = popup->Visible(false);
        EXPECT_EQ(editor->PhoneNumberBox()->Text(), popup->Number());
        editor->NameBox()->SetText(name);
        auto* confirm = static_cast<JButton*>(editor->FindChild("ConfirmButton"));
        confirm->mClicked(confirm);
    }));
}

TEST_F(PopupTest, AddingTheCallerStopsTheTimerAndAContactNotSavedKeepsThePopup)
{
    UiLoop::Watchdog watchdog;
    // The contacts file cannot be replaced: a folder stands where its new
    // copy is written.
    const std::string blocker = JFilePath::AppConfigLocation().StdString() + "/Contacts.json.tmp";
    std::filesystem::create_directories(blocker);
    CallPopupWindow::Show(mWindow, "5550000", false, 1, 1);
    CallPopupWindow* popup = Shown<CallPopupWindow>(mWindow)[0];
    bool stillShown = false;
    // Joined however the test ends.
    std::jthread operatorAtWork(
        [&] { ConfirmContactAfterTwoSeconds(mWindow, popup, "Grace Hopper", stillShown); });
    Press(popup->AddContactButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return TipShows(mWindow, "UnableToSaveContact"); }));
    operatorAtWork.join();
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(Shown<CallPopupWindow>(mWindow), std::vector<CallPopupWindow*>{popup});
    ContactItem found;
    EXPECT_FALSE(ContactManager::Instance()->FindContact("5550000", found));

    // Once the file can be written, the same popup adds the caller and goes.
    std::filesystem::remove(blocker);
    operatorAtWork =
        std::jthread([&] { ConfirmContactAfterTwoSeconds(mWindow, popup, "Grace Hopper", stillShown); });
    Press(popup->AddContactButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).empty(); }));
    operatorAtWork.join();
    ASSERT_TRUE(ContactManager::Instance()->FindContact("5550000", found));
    EXPECT_EQ(found.Name, "Grace Hopper");
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(PopupTest, AnUnregisteredDevicesQueuedCallsAndOpenPopupDoNoHarm)
{
    SoftwareSettings::Instance()->NotesPopup = true;
    SoftwareSettings::Instance()->StatusPopupStrangeNumber = true;
    AddRecorder();
    FinishRecording(1);
    RecordPopupWindow* popup = Shown<RecordPopupWindow>(mWindow)[0];

    // A ringing line and a finished recording reach the main window's queue,
    // not yet the main window, when the device is unregistered; a worker
    // (a backup) still holds it.
    std::shared_ptr<Device> worker = mDevice;
    Device* stale = mDevice.get();
    std::atomic<int> statuses = 0;
    std::atomic<int> recordings = 0;
    stale->ChannelStatusChanged.Connect([&](Device*) { ++statuses; }, DirectConnection);
    stale->RecordCompleted.Connect([&](Device*, RecordItem) { ++recordings; }, DirectConnection);
    for (const std::string& status :
         {Status(1, 3, 2, "5551234"), Status(RecordChannel, 2, 0, ""), Status(RecordChannel, 1, 0, "")})
        mRecorder->PushStatus(status);
    const auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
    while ((statuses < 3 || recordings < 1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(statuses, 3);
    ASSERT_EQ(recordings, 1);
    Unregister();
    EXPECT_EQ(mWindow->Popups()->States(stale), nullptr);
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 10; }));
    EXPECT_TRUE(Shown<CallPopupWindow>(mWindow).empty());
    ASSERT_EQ(Shown<RecordPopupWindow>(mWindow), std::vector<RecordPopupWindow*>{popup});

    // The worker lets go: the device is deleted.
    std::weak_ptr<Device> gone = worker;
    worker.reset();
    ASSERT_TRUE(gone.expired());

    // The open popup's save fails with a tip, and the popup stays.
    popup->NotesBox()->SetText("Call back on Friday");
    Press(popup->SaveNotesButton());
    ASSERT_TRUE(UiLoop::RunUntil([&] { return TipShows(mWindow, "NetworkRequestFailed"); }));
    EXPECT_EQ(Shown<RecordPopupWindow>(mWindow), std::vector<RecordPopupWindow*>{popup});

    // A device registered afterwards has its own bookkeeping and popups.
    AddRecorder("2");
    const PopupChannelState* states = mWindow->Popups()->States(mDevice.get());
    ASSERT_NE(states, nullptr);
    EXPECT_FALSE(states[0].PopupShown);
    PushLine(1, 3, 2, "5551234");
    EXPECT_EQ(Shown<CallPopupWindow>(mWindow).size(), 1u);
}

// A newer popup takes the place of its line's popup of the same kind, and
// the oldest popups give way beyond four of a kind; a popup the operator
// has started working in stays as it is.
TEST_F(PopupTest, ANewerPopupTakesItsPlaceUnlessTheOperatorWorksInIt)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->StatusPopupStrangeNumber = true;
    settings->NotesPopup = true;
    AddRecorder("1", 6);
    auto numbers = [&] {
        std::vector<std::string> shown;
        for (CallPopupWindow* popup : Shown<CallPopupWindow>(mWindow))
            shown.push_back(popup->Number().StdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    PushLine(1, 3, 2, "5551111");
    ASSERT_TRUE(UiLoop::RunUntil([&] { return numbers() == std::vector<std::string>{"5551111"}; }));
    CallPopupWindow* first = Shown<CallPopupWindow>(mWindow)[0];
    PushLine(1, 1, 0);
    PushLine(1, 5, 0, "5551112");
    ASSERT_TRUE(UiLoop::RunUntil([&] { return numbers() == std::vector<std::string>{"5551112"}; }));
    EXPECT_EQ(Shown<CallPopupWindow>(mWindow)[0], first) << "the line's popup was not reused";
    for (int line = 2; line <= 6; ++line)
        PushLine(line, 3, 2, "555000" + std::to_string(line));
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        return numbers() == std::vector<std::string>{"5550003", "5550004", "5550005", "5550006"};
    })) << numbers().size()
        << " call popups";
    EXPECT_EQ(mWindow->Popups()->OpenCallPopups(), PopupKeeper::MaxOpenPerKind);

    // The note typed into a record popup stays when its line finishes
    // another recording.
    FinishRecording(1);
    RecordPopupWindow* popup = Shown<RecordPopupWindow>(mWindow)[0];
    JTextEvent typed("Call back");
    JApplication::SendEvent(popup->NotesBox(), &typed);
    const JString note = popup->NotesBox()->Text();
    const size_t lookups = mRecorder->CountRequests("GetLatestRecordInfo");
    PushLine(RecordChannel, 2, 0);
    PushLine(RecordChannel, 1, 0);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return mRecorder->CountRequests("GetLatestRecordInfo") > lookups; }));
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 10; }));
    EXPECT_EQ(Shown<RecordPopupWindow>(mWindow), std::vector<RecordPopupWindow*>{popup});
    EXPECT_EQ(popup->NotesBox()->Text(), note);
    EXPECT_NE(note.StdString().find("Call back"), std::string::npos);
}

// The call popups' numbers, in order.
std::vector<std::string> CallNumbers(JWidget* mainWindow)
{
    std::vector<std::string> shown;
    for (CallPopupWindow* popup : Shown<CallPopupWindow>(mainWindow))
        shown.push_back(popup->Number().StdString());
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Lines asked for in one turn of the loop: as many as one kind may show open
// a popup each; one more, and the oldest line asked for gives way.
TEST_F(PopupTest, OneStatusOpensAsManyPopupsAsAKindMayShowAndNoMore)
{
    SoftwareSettings::Instance()->StatusPopupStrangeNumber = true;
    AddRecorder("1", 6);
    ASSERT_EQ(PopupKeeper::MaxOpenPerKind, 4u);
    std::vector<LineStatus> ringing;
    for (int line = 1; line <= 4; ++line)
        ringing.push_back({line, 3, 2, "555000" + std::to_string(line)});
    PushLines(*mRecorder, mDevice.get(), ringing);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).size() == 4; }));
    EXPECT_EQ(CallNumbers(mWindow), (std::vector<std::string>{"5550001", "5550002", "5550003", "5550004"}));

    std::vector<LineStatus> onHook;
    for (int line = 1; line <= 5; ++line)
        onHook.push_back({line, 1, 0, ""});
    PushLines(*mRecorder, mDevice.get(), onHook);
    for (CallPopupWindow* popup : Shown<CallPopupWindow>(mWindow))
        popup->ClosePopup();
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).empty(); }));
    ringing.push_back({5, 3, 2, "5550005"});
    PushLines(*mRecorder, mDevice.get(), ringing);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return !Shown<CallPopupWindow>(mWindow).empty(); }));
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    EXPECT_EQ(CallNumbers(mWindow), (std::vector<std::string>{"5550002", "5550003", "5550004", "5550005"}));
}

// Two recorders whose lines of one number ring at once: each line has its
// popup of each kind, and each line's call is its own.
TEST_F(PopupTest, TwoRecordersOnTheSameLineNumberEachHaveTheirPopups)
{
    AddTwoRecorders();
    TestRecorder* firstRecorder = mFirstRecorder.get();
    Device* first = mFirst.get();
    PushLines(*firstRecorder, first, {{1, 3, 2, "5551111"}});
    PushLine(1, 3, 2, "5552222");
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        return CallNumbers(mWindow) == std::vector<std::string>{"5551111", "5552222"};
    })) << CallNumbers(mWindow).size()
        << " call popups";

    // The second recorder's call ends and another comes in on its line; the
    // first recorder's call goes on and opens nothing more.
    PushLine(1, 1, 0);
    PushLine(1, 3, 2, "5552223");
    PushLines(*firstRecorder, first, {{1, 3, 3, "5551111"}});
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    EXPECT_EQ(CallNumbers(mWindow), (std::vector<std::string>{"5551111", "5552223"}));

    // Each recorder's line finishes a recording: a note popup for each.
    const std::pair<TestRecorder*, const Device*> lines[] = {{firstRecorder, first},
                                                             {mRecorder.get(), mDevice.get()}};
    for (auto [recorder, device] : lines) {
        PushLines(*recorder, device, {{RecordChannel, 2, 0, ""}});
        PushLines(*recorder, device, {{RecordChannel, 1, 0, ""}});
    }
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).size() == 2; }));
    ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    std::vector<std::string> devices;
    for (RecordPopupWindow* popup : Shown<RecordPopupWindow>(mWindow))
        devices.push_back(popup->DeviceId().StdString());
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(devices, (std::vector<std::string>{first->ID.StdString(), mDevice->ID.StdString()}));

    // Each popup's note goes to its own recorder alone.
    for (auto [recorder, device] : lines) {
        SCOPED_TRACE(device->ID.StdString());
        RecordPopupWindow* own = nullptr;
        for (RecordPopupWindow* popup : Shown<RecordPopupWindow>(mWindow))
            if (popup->DeviceId() == device->ID)
                own = popup;
        ASSERT_NE(own, nullptr);
        firstRecorder->ClearRequests();
        mRecorder->ClearRequests();
        own->NotesBox()->SetText("Call the desk back");
        Press(own->SaveNotesButton());
        ASSERT_TRUE(UiLoop::RunUntil([&] {
            const std::vector<RecordPopupWindow*> shown = Shown<RecordPopupWindow>(mWindow);
            return std::find(shown.begin(), shown.end(), own) == shown.end();
        }));
        EXPECT_EQ(recorder->CountRequests("EditRecordNotes"), 1u);
        TestRecorder* other = recorder == mRecorder.get() ? firstRecorder : mRecorder.get();
        EXPECT_EQ(other->CountRequests("EditRecordNotes"), 0u);
    }
}

// Two recorders whose lines of one number ring, and then finish a
// recording, in the same turn of the window: both wait to open together,
// and each line has its popup of each kind, neither taking the other's
// place. The window runs only once both devices have told their news.
TEST_F(PopupTest, TwoRecordersNewsOfOneLineNumberInOneTurnOpensAPopupForEach)
{
    AddTwoRecorders();
    TestRecorder* firstRecorder = mFirstRecorder.get();
    Device* first = mFirst.get();
    const std::pair<TestRecorder*, Device*> recorders[] = {{firstRecorder, first},
                                                           {mRecorder.get(), mDevice.get()}};
    // Each device's news, counted on its own thread after the window's
    // queued slot.
    std::atomic<int> statuses[2] = {0, 0}, recordings[2] = {0, 0};
    std::vector<JSignal<Device*>::Connection> statusCounters;
    std::vector<JSignal<Device*, RecordItem>::Connection> recordingCounters;
    for (size_t i = 0; i < std::size(recorders); ++i) {
        Device* device = recorders[i].second;
        statusCounters.push_back(
            device->ChannelStatusChanged.Connect([&, i](Device*) { ++statuses[i]; }, DirectConnection));
        recordingCounters.push_back(device->RecordCompleted.Connect(
            [&, i](Device*, RecordItem) { ++recordings[i]; }, DirectConnection));
    }
    // However the test ends, the counters go before what they count into.
    const std::shared_ptr<void> cleanup(nullptr, [&](void*) {
        for (size_t i = 0; i < std::size(recorders); ++i) {
            recorders[i].second->ChannelStatusChanged.Disconnect(statusCounters[i]);
            recorders[i].second->RecordCompleted.Disconnect(recordingCounters[i]);
        }
    });
    auto both = [](const std::atomic<int>(&counts)[2]) { return counts[0] > 0 && counts[1] > 0; };
    auto pushBoth = [&](int channel, int state, int ring, const char* numbers[2]) {
        for (std::atomic<int>& count : statuses)
            count = 0;
        for (size_t i = 0; i < std::size(recorders); ++i)
            ASSERT_EQ(recorders[i].first->PushStatus(Status(channel, state, ring, numbers[i])), 1u);
        ASSERT_TRUE(PollUntil([&] { return both(statuses); }));
    };

    const char* callers[2] = {"5551111", "5552222"};
    ASSERT_NO_FATAL_FAILURE(pushBoth(1, 3, 2, callers));
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        return CallNumbers(mWindow) == std::vector<std::string>{"5551111", "5552222"};
    })) << CallNumbers(mWindow).size()
        << " call popups";

    const char* none[2] = {"", ""};
    ASSERT_NO_FATAL_FAILURE(pushBoth(RecordChannel, 2, 0, none));
    ASSERT_TRUE(UiLoop::RunUntil([] { return true; }));
    ASSERT_NO_FATAL_FAILURE(pushBoth(RecordChannel, 1, 0, none));
    ASSERT_TRUE(PollUntil([&] { return both(recordings); }));
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<RecordPopupWindow>(mWindow).size() == 2; }))
        << Shown<RecordPopupWindow>(mWindow).size() << " note popups";
    std::vector<std::string> devices;
    for (RecordPopupWindow* popup : Shown<RecordPopupWindow>(mWindow))
        devices.push_back(popup->DeviceId().StdString());
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(devices, (std::vector<std::string>{first->ID.StdString(), mDevice->ID.StdString()}));
}

// While the program's file chooser is shown no popup covers it: the popup
// open then hides, a call that rings meanwhile waits, and both show once the
// chooser has closed.
TEST_F(PopupTest, NoPopupCoversTheFileChooser)
{
    SoftwareSettings::Instance()->StatusPopupStrangeNumber = true;
    AddRecorder();
    PushLine(1, 3, 2, "5551111");
    ASSERT_EQ(Shown<CallPopupWindow>(mWindow).size(), 1u);
    ScriptedFileDialog chooser;
    size_t shownWhileOpen = 0;
    chooser.Script({}, [&] {
        PushLine(2, 3, 2, "5552222");
        UiLoop::Settle();
        shownWhileOpen = Shown<CallPopupWindow>(mWindow).size();
    });
    EXPECT_TRUE(FileDialog::SelectFolder("Backups", "/").IsEmpty());
    EXPECT_EQ(shownWhileOpen, 0u);
    EXPECT_TRUE(UiLoop::RunUntil([&] { return Shown<CallPopupWindow>(mWindow).size() == 2; }));
    EXPECT_EQ(mWindow->Popups()->OpenCallPopups(), 2u);
}

// A login that may see only some lines gets popups for those lines only:
// a call on another line opens none, and neither does a recording finished
// there, whether the device reports it or not.
TEST_F(PopupTest, PopupsShowOnlyForTheLinesTheLoginMaySee)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->StatusPopupStrangeNumber = true;
    settings->NotesPopup = true;
    // Not an administrator; line 1 allowed, line 2 (which holds the
    // recordings) and the others not.
    nlohmann::json lines = nlohmann::json::array();
    for (int line = 0; line < 64; ++line)
        lines.push_back(line == 0 ? 1 : 0);
    AddRecorder("1", 4,
                {{"UserName", "clerk"}, {"Permission", {0, 1, 1, 1, 1, 1}}, {"ChannelsPermission", lines}});
    ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 5, 3, 1, {{RecordSlot, LastRecording}}));

    // Calls: line 2 rings and dials out, then line 1 rings.
    PushLine(2, 3, 2, "5552222");
    PushLine(2, 5, 0, "5552223");
    PushLine(1, 3, 2, "5551111");
    ASSERT_TRUE(UiLoop::RunUntil([&] { return !Shown<CallPopupWindow>(mWindow).empty(); }));
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    std::vector<CallPopupWindow*> calls = Shown<CallPopupWindow>(mWindow);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->Number(), "5551111");

    // Recordings: line 2 finishes one, then line 1.
    mRecorder->ClearRequests();
    PushLine(2, 1, 0);
    PushLine(1, 4, 0, "5551111");
    PushLine(1, 1, 0);
    ASSERT_TRUE(UiLoop::RunUntil([&] { return !Shown<RecordPopupWindow>(mWindow).empty(); }));
    ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    std::vector<RecordPopupWindow*> notes = Shown<RecordPopupWindow>(mWindow);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->Record().Channel, 1);
    EXPECT_EQ(mRecorder->CountRequests("GetLatestRecordInfo"), 1u) << "line 2's recording was looked up";

    // A recording reported for line 2 all the same opens nothing.
    RecordItem forbidden = notes[0]->Record();
    forbidden.Channel = RecordChannel;
    mDevice->RecordCompleted(mDevice.get(), forbidden);
    ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 5; }));
    notes = Shown<RecordPopupWindow>(mWindow);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->Record().Channel, 1);
}

// Resident memory of this process, in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// The heap in use, in KiB: under a sanitizer its allocator's count, which
// leaves out the freed blocks it holds back (up to 256 MB) to catch late
// uses and its own shadow memory; else the resident memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define POPUP_TEST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define POPUP_TEST_SANITIZER 1
#endif
#endif

#ifdef POPUP_TEST_SANITIZER
// The sanitizer's allocator; GCC ships no header declaring it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

long HeapInUseKiB()
{
#ifdef POPUP_TEST_SANITIZER
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return ResidentKiB();
#endif
}

size_t Threads()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                std::filesystem::directory_iterator()));
}

// Every open popup's time runs on one timer thread, which ends with the
// last popup.
TEST_F(PopupTest, OneTimerThreadServesEveryPopup)
{
    const size_t before = Threads();
    std::vector<CallPopupWindow*> popups;
    for (int popup = 0; popup < 10; ++popup)
        popups.push_back(CallPopupWindow::Show(mWindow, "555000" + std::to_string(popup), false, 1, 60));
    EXPECT_LE(Threads(), before + 1);
    for (CallPopupWindow* popup : popups)
        popup->ClosePopup();
    // The loop's own poller counts as one while it runs.
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Threads() <= before + 1; }));
    EXPECT_LE(Threads(), before);
}

// A recorder whose sixteen lines ring, talk and hang up without pause, with
// every popup option on: the popups stay few (one per line and kind at most,
// and a few per kind), the threads stay as they were, memory stays flat, the
// window keeps answering clicks, and the recordings' lookups do not pile up
// behind the flood.
TEST_F(PopupTest, AStatusFloodLeavesThePopupsBoundedAndTheWindowAnswering)
{
    UiLoop::Watchdog watchdog;
    constexpr int Lines = 16;
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->StatusPopupStrangeNumber = true;
    settings->StatusPopupTime = 1;
    settings->NotesPopup = true;
    settings->NotesPopupTime = 1;
    AddRecorder("1", Lines);
    for (int line = 1; line <= Lines; ++line) {
        if (line != RecordChannel) {
            ASSERT_TRUE(
                RecorderIndexFile::WriteDay(mFolder, 2024, 5, 3, line, {{RecordSlot, LastRecording}}));
        }
    }

    PopupKeeper* keeper = mWindow->Popups();
    const long startKiB = ResidentKiB();
    const long startHeapKiB = HeapInUseKiB();
    const size_t startThreads = Threads();
    size_t mostCallPopups = 0, mostRecordPopups = 0, mostThreads = startThreads;
    long mostKiB = startKiB;
    auto look = [&] {
        mostCallPopups = std::max(mostCallPopups, Shown<CallPopupWindow>(mWindow).size());
        mostRecordPopups = std::max(mostRecordPopups, Shown<RecordPopupWindow>(mWindow).size());
        mostThreads = std::max(mostThreads, Threads());
        mostKiB = std::max(mostKiB, ResidentKiB());
    };

    // The recorder answers each lookup more slowly than its lines hang up.
    mRecorder->Delay("GetLatestRecordInfo", 20ms);
    mRecorder->StartStatusFlood(std::chrono::milliseconds(10));
    // The operator clicks the top bar's buttons in turn while the flood
    // runs: each click must switch the tab.
    std::vector<double> answers;
    const auto floodEnd = std::chrono::steady_clock::now() + 8s;
    bool toDownloads = true;
    while (std::chrono::steady_clock::now() < floodEnd) {
        int ticks = 0;
        ASSERT_TRUE(UiLoop::RunUntil([&] {
            look();
            return ++ticks > 30;
        }));
        JImageButton* button = toDownloads ? mWindow->DownloadButton() : mWindow->DeviceManageButton();
        const int wanted = toDownloads ? 7 : 6;
        toDownloads = !toDownloads;
        const auto clicked = std::chrono::steady_clock::now();
        Press(button);
        ASSERT_TRUE(UiLoop::RunUntil([&] { return mWindow->Tabs()->SelectedIndex() == wanted; }));
        answers.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
        look();
    }
    const std::string picture = SaveWindowPicture(
        [&] {
            std::vector<JWidget*> windows{mWindow};
            for (JWidget* popup : Shown<RecordPopupWindow>(mWindow))
                windows.push_back(popup);
            for (JWidget* popup : Shown<CallPopupWindow>(mWindow))
                windows.push_back(popup);
            return windows;
        }(),
        "PopupFlood");
    mRecorder->StopStatusFlood();
    const uint64_t messages = mRecorder->StatusFlood().Messages();
    const size_t lookupsAtStop = mRecorder->CountRequests("GetLatestRecordInfo");

    // Once the flood stops, the lookups still waiting end: at most one
    // running and one waiting per line.
    size_t lookups = lookupsAtStop;
    int quietTicks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        look();
        const size_t now = mRecorder->CountRequests("GetLatestRecordInfo");
        quietTicks = now == lookups ? quietTicks + 1 : 0;
        lookups = now;
        return quietTicks > 50;
    })) << lookups - lookupsAtStop
        << " lookups after the flood stopped, and more coming";
    const long endKiB = ResidentKiB();
    const long endHeapKiB = HeapInUseKiB();
    std::sort(answers.begin(), answers.end());
    std::printf(
        "status flood: %llu messages of %d lines in 8 s, %zu latest-record lookups (%zu after the "
        "flood stopped)\n"
        "popups open at most: %zu call, %zu record-note; threads %zu at the start, %zu at most\n"
        "resident memory: %ld KiB at the start, %ld KiB at most, %ld KiB at the end (%+ld KiB); heap in "
        "use %ld KiB, then %ld KiB (%+ld KiB)\n"
        "click answered in %.3f s at the median, %.3f s at worst, over %zu clicks\n"
        "picture: %s\n",
        static_cast<unsigned long long>(messages), Lines, lookups, lookups - lookupsAtStop, mostCallPopups,
        mostRecordPopups, startThreads, mostThreads, startKiB, mostKiB, endKiB, endKiB - startKiB,
        startHeapKiB, endHeapKiB, endHeapKiB - startHeapKiB, answers[answers.size() / 2], answers.back(),
        answers.size(), picture.c_str());

    EXPECT_GT(messages, 100u);
    EXPECT_GT(lookupsAtStop, size_t(Lines));
    EXPECT_LE(mostCallPopups, PopupKeeper::MaxOpenPerKind);
    EXPECT_LE(mostRecordPopups, PopupKeeper::MaxOpenPerKind);
    EXPECT_LE(keeper->OpenCallPopups(), PopupKeeper::MaxOpenPerKind);
    EXPECT_LE(keeper->OpenRecordPopups(), PopupKeeper::MaxOpenPerKind);
    EXPECT_LE(lookups - lookupsAtStop, size_t(2 * Lines));
    // The device's lookup thread, the popups' one timer and the recorder's
    // flood, with room to spare; not one per popup.
    EXPECT_LE(mostThreads, startThreads + 8);
    EXPECT_LE(endHeapKiB - startHeapKiB, 50 * 1024);
    EXPECT_FALSE(watchdog.Fired());
}

} // namespace
