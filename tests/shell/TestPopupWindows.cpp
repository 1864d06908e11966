#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/MainWindow.h>
#include <app/shell/PopupNotesTextBox.h>
#include <app/shell/RecordPopupWindow.h>
#include <app/shell/TabPageBase.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>
#include <app/shell/WaitWindow.h>

#include "support/LanguageGuard.h"
#include "support/ServicesGuard.h"
#include "support/OffscreenApplication.h"
#include "SdlClicks.h"
#include "ShownWindows.h"
#include "support/UiLoop.h"
#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderIndexFile.h"
#include "recorder/TestRecorder.h"
#include "support/TestEnvironment.h"

#include <corekit/JFilePath.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The call and record-note popups of the main window, end to end: a test
// recorder on loopback registered and online, its lines' status pushed over
// its status socket, the popups on SDL's offscreen 1024 x 768 display.

namespace {

using namespace std::chrono_literals;

MainWindowPages StubPages()
{
    MainWindowPages pages;
    auto page = [](JTabPage::TabButtonMode mode) { return [mode] { return new TabPageBase(mode); }; };
    pages.MakeMonitorPage = page(JTabPage::WithTabButton);
    pages.MakeRecordPage = page(JTabPage::WithTabButton);
    pages.MakeUserPage = page(JTabPage::WithTabButton);
    pages.MakeSettingPage = page(JTabPage::WithTabButton);
    pages.MakeContactsPage = page(JTabPage::WithTabButton);
    pages.MakeBackupsPage = page(JTabPage::WithTabButton);
    pages.MakeDeviceManagePage = page(JTabPage::WithoutTabButton);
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
    }

    // A recorder with four lines, whose second line holds recordings,
    // registered and online; its login is the administrator.
    void AddRecorder(const std::string& suffix = "1")
    {
        RecorderIdentity identity;
        identity.ID = "EPOPUPTEST000000000" + suffix;
        identity.Password = "secret";
        mFolder = MakeTestFolder(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                 "." + suffix);
        ASSERT_TRUE(WriteDefaultFixture(mFolder, identity));
        RecorderSlot earlier = LastRecording;
        earlier.Hour = 9;
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 5, 3, RecordChannel,
                                                {{0, earlier}, {RecordSlot, LastRecording}}));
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

    void Unregister()
    {
        DeviceManager& registry = DeviceManager::Instance();
        for (size_t index = 0; mDevice && index < registry.Devices.size(); ++index)
            if (registry.Devices[index] == mDevice)
                registry.UnregisterDevice(int(index));
        mDevice.reset();
    }

    static std::string Status(int channel, int state, int ring, const std::string& number)
    {
        return nlohmann::json{
            {"ChannelList",
             {{{"Channel", channel}, {"State", state}, {"Ring", ring}, {"PhoneNumber", number}}}}}
            .dump();
    }

    // Pushes a line's status and runs the GUI loop until the main window has
    // taken it.
    void PushLine(int channel, int state, int ring, const std::string& number = "")
    {
        ASSERT_EQ(mRecorder->PushStatus(Status(channel, state, ring, number)), 1u);
        const Device* device = mDevice.get();
        ASSERT_TRUE(UiLoop::RunUntil([&] {
            const PopupChannelState* states = mWindow->PopupStates(device);
            return states && states[channel - 1].LastState == state && states[channel - 1].LastRing == ring;
        }));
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
    EXPECT_EQ(mWindow->PopupStates(stale), nullptr);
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
    const PopupChannelState* states = mWindow->PopupStates(mDevice.get());
    ASSERT_NE(states, nullptr);
    EXPECT_FALSE(states[0].PopupShown);
    PushLine(1, 3, 2, "5551234");
    EXPECT_EQ(Shown<CallPopupWindow>(mWindow).size(), 1u);
}

} // namespace
