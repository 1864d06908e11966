/*
 * Tests a main window built over test pages whose factories log each creation and hook call into a
 * shared PageCalls, so tests can check build order, tab switching and what reaches each page. The
 * fixture makes the window, and each test stores the window's slot token in mAlive so TearDown
 * deletes it only if nothing has destroyed it yet. Player-panel tests drive the AudioPlayer
 * singleton by emitting its signals directly or by playing A-law files written on the spot. Other
 * tests build their own window to check start-up tips, sound errors and that no thread outlives
 * shutdown.
 */
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/MainWindow.h>
#include <app/shell/PlayerPanel.h>
#include <app/shell/Resources.h>
#include <app/shell/SettingWindow.h>
#include <app/shell/Skin.h>
#include <app/shell/TabPageBase.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>

#include "support/ChildTest.h"
#include "support/LanguageGuard.h"
#include "support/LoopbackListener.h"
#include "support/ServicesGuard.h"
#include "support/OffscreenApplication.h"
#include "SdlClicks.h"
#include "support/UiLoop.h"
#include "shell/WindowPicture.h"
#include "support/WaitFor.h"
#include "support/TestEnvironment.h"

#include <app/common/SoftwareSettings.h>
#include <app/common/Language.h>
#include <corekit/JFilePath.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTrackBar.h>
#include <viewkit/SdlWindow.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// What the main window asked of its pages through their hooks.
struct PageCalls
{
    // Every factory and hook call in order; tests compare the whole vector, so its order is part
    // of what they check.
    std::vector<std::string> log;
    // Filled by each factory as it runs, keyed by the name it was given; a name whose factory
    // never ran is absent.
    std::map<std::string, TabPageBase*> pages;
    // Set by Hooked when the matching factory runs; null until the window has built that page.
    MonitorPageHooks* monitor = nullptr;
    RecordPageHooks* record = nullptr;
    SettingPageHooks* setting = nullptr;
    DeviceManagePageHooks* deviceManage = nullptr;
};

// Logs activation and previous/next requests, so a test can see the player panel's buttons reach
// the record page whichever tab is current.
class StubRecordPage : public TabPageBase, public RecordPageHooks
{
public:
    explicit StubRecordPage(PageCalls& calls) : TabPageBase(WithTabButton), mCalls(calls) {}
    void OnActivated() override { mCalls.log.push_back("activate record"); }
    void PlayPreviousRecord() override { mCalls.log.push_back("previous record"); }
    void PlayNextRecord() override { mCalls.log.push_back("next record"); }

private:
    // A reference: the PageCalls must outlive the page, which the fixture ensures by deleting the
    // window in TearDown before its members go.
    PageCalls& mCalls;
};

class StubSettingPage : public TabPageBase, public SettingPageHooks
{
public:
    explicit StubSettingPage(PageCalls& calls) : TabPageBase(WithTabButton), mCalls(calls) {}
    void SelectDevice(const std::shared_ptr<Device>& device) override
    {
        // Dereferences the device, so the window must never pass a null one; the ID in the log
        // shows which device arrived.
        mCalls.log.push_back("select device " + device->ID.StdString());
    }
    void SelectChannel(const std::shared_ptr<Device>& device, int channel) override
    {
        mCalls.log.push_back("select channel " + device->ID.StdString() + " " + std::to_string(channel));
    }

private:
    PageCalls& mCalls;
};

// Adds no behaviour; tests use its hooks only to emit requests such as ChannelSettingsRequested.
class StubMonitorPage : public TabPageBase, public MonitorPageHooks
{
public:
    explicit StubMonitorPage(PageCalls&) : TabPageBase(WithTabButton) {}
};

class StubDeviceManagePage : public TabPageBase, public DeviceManagePageHooks
{
public:
    // Without a tab button, this page is reached only through the top bar or a hook.
    explicit StubDeviceManagePage(PageCalls&) : TabPageBase(WithoutTabButton) {}
};

// A stand-in page with its hooks, noted in made.
template <typename Page, typename Hooks>
MainWindowPages::HookedFactory<Hooks> Hooked(PageCalls& calls, const char* name, Hooks*& made)
{
    // Captures calls and made by reference, so both must outlive the factory call; name is a
    // string literal and can be held as a pointer.
    return [&calls, name, &made] {
        auto* page = new Page(calls);
        calls.pages[name] = page;
        calls.log.push_back(std::string("make ") + name);
        made = page;
        // The same object serves as both the page and its hooks.
        return HookedPage<Hooks>{page, page};
    };
}

// Assigns every factory in an order that differs from the one the window builds them in, so the
// first test checks the window's order rather than this one.
MainWindowPages TestPages(PageCalls& calls)
{
    MainWindowPages pages;
    // The returned factory makes a bare TabPageBase; mode decides whether the tab bar shows a
    // button for it.
    auto make = [&calls](const char* name, JTabPage::TabButtonMode mode) {
        return [&calls, name, mode] {
            auto* page = new TabPageBase(mode);
            calls.pages[name] = page;
            calls.log.push_back(std::string("make ") + name);
            return page;
        };
    };
    pages.MakeMonitorPage = Hooked<StubMonitorPage, MonitorPageHooks>(calls, "monitor", calls.monitor);
    pages.MakeRecordPage = Hooked<StubRecordPage, RecordPageHooks>(calls, "record", calls.record);
    pages.MakeUserPage = make("user", JTabPage::WithTabButton);
    pages.MakeSettingPage = Hooked<StubSettingPage, SettingPageHooks>(calls, "setting", calls.setting);
    pages.MakeContactsPage = make("contacts", JTabPage::WithTabButton);
    pages.MakeBackupsPage = make("backups", JTabPage::WithTabButton);
    pages.MakeDeviceManagePage =
        Hooked<StubDeviceManagePage, DeviceManagePageHooks>(calls, "devices", calls.deviceManage);
    pages.MakeDownloadPage = make("download", JTabPage::WithoutTabButton);
    return pages;
}

bool SameImage(const JImage& a, const JImage& b)
{
    // Compares pixels, which is how tests tell which resource image a button currently shows.
    return a.Pixel() == b.Pixel();
}

class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // SDL's dummy audio driver lets the player open an output without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The language of a first start, whatever an earlier test chose.
        SoftwareSettings::Instance()->Language = Language::SimplifiedChinese;
        // Built before UI::Init; the pages are made here, which is why the log is already full
        // when a test starts.
        mWindow = new MainWindow(nullptr, TestPages(mCalls));
        mWindow->mName = "MainWindow";
        UI::Init();
    }

    void TearDown() override
    {
        // A default weak_ptr counts as expired, so a test that never sets mAlive leaves the window
        // undeleted; one the test has closed is not deleted twice.
        if (!mAlive.expired())
            delete mWindow;
    }

    // Plays 20 s of A-law silence, until the play button shows it playing.
    void PlaySilence()
    {
        // At 8000 bytes a second, 160000 bytes last 20 s, long enough that playback never ends
        // during a test.
        const std::string recording = MakeTestFolder("recordings") + "/silence.alaw";
        std::ofstream(recording, std::ios::binary) << std::string(160000, '\xD5');
        AudioPlayer::Instance()->Play(recording.c_str());
        // The play button turning to the pause image is the panel's sign that the player reports
        // playing.
        ASSERT_TRUE(UiLoop::RunUntil([&] {
            return SameImage(mWindow->Player()->PlayButton()->ImageNormal(), Resources::PauseButton);
        }));
    }

    // at() throws if the named page was never made.
    TabPageBase* Page(const char* name) { return mCalls.pages.at(name); }
    JTabPage* Current() const { return mWindow->Tabs()->CurrentPage(); }
    // Emits the button's click signal directly, with no event through SDL.
    static void Click(JButton* button) { button->mClicked(button); }

    // Declared first, the guards are built first and destroyed last, after the window TearDown
    // deletes.
    LanguageGuard mLanguage;
    ServicesGuard mServices;
    OffscreenApplication mApplication;
    PageCalls mCalls;
    MainWindow* mWindow = nullptr;
    std::weak_ptr<const void> mAlive;
};

TEST_F(MainWindowTest, BuildsItsPagesInOrderWithTheirNames)
{
    mAlive = mWindow->SlotToken();
    // The settings and devices pages are built first, before the tab order is laid down.
    EXPECT_EQ(mCalls.log,
              (std::vector<std::string>{"make setting", "make devices", "make monitor", "make record",
                                        "make user", "make contacts", "make backups", "make download"}));
    // Tab order, which differs from build order; DeviceManagePage is index 6.
    const char* names[] = {"MonitorPage",  "RecordPage",  "UserPage",         "SettingPage",
                           "ContactsPage", "BackupsPage", "DeviceManagePage", "DownloadPage"};
    ASSERT_EQ(mWindow->Tabs()->Pages().Size(), 8);
    int index = 0;
    for (JTabPage* page : mWindow->Tabs()->Pages())
        EXPECT_EQ(page->mName, names[index++]);
    EXPECT_EQ(mWindow->Tabs()->mName, "TabControl");
    EXPECT_EQ(mWindow->Settings()->mName, "SettingWindow");
    EXPECT_EQ(mWindow->Settings()->Parent(), mWindow);
    EXPECT_EQ(mWindow->Player()->mName, "PlayerPanel");
    EXPECT_EQ(mWindow->FindChild("TabControl"), mWindow->Tabs());
}

TEST_F(MainWindowTest, LaysOutItsBarsAndPanelAsDrawn)
{
    mAlive = mWindow->SlotToken();
    // Rects are inclusive: the 1024-wide window runs 0..1023 and the 660-high one 0..659.
    EXPECT_EQ(mWindow->Geometry().Size(), (JSize{1024, 660}));
    EXPECT_EQ(mWindow->CaptionHeight(), 50);
    mWindow->Relayout();
    // 45 wide and as high as the 50-pixel caption, flush with the right edge at 1023.
    EXPECT_EQ(mWindow->CloseButton()->Geometry(), (JRect{979, 0, 1023, 49}));
    // 70 high at the bottom: 660 - 70 = 590.
    EXPECT_EQ(mWindow->Player()->Geometry(), (JRect{0, 590, 1023, 659}));
    EXPECT_EQ(mWindow->Player()->Border(), (JMargin{1, 0, 0, 0}));
    // Between caption and panel, 590 - 50 = 540 high, exactly six 90-high tab buttons.
    EXPECT_EQ(mWindow->Tabs()->Geometry(), (JRect{0, 50, 1023, 589}));
    EXPECT_EQ(mWindow->Tabs()->TabButtonSize(), (JSize{120, 90}));
    const std::pair<JWidget*, JRect> rects[] = {
        {mWindow->LogoButton(), {0, 0, 119, 49}},
        {mWindow->DownloadButton(), {755, 0, 799, 49}},
        {mWindow->DeviceManageButton(), {800, 0, 844, 49}},
        {mWindow->SettingButton(), {845, 0, 889, 49}},
        {mWindow->Player()->PreviousButton(), {23, 16, 60, 53}},
        {mWindow->Player()->PlayButton(), {95, 10, 144, 59}},
        {mWindow->Player()->NextButton(), {180, 16, 217, 53}},
        {mWindow->Player()->PositionLabel(), {250, 22, 289, 47}},
        {mWindow->Player()->PositionTrackBar(), {300, 22, 669, 47}},
        {mWindow->Player()->DurationLabel(), {680, 22, 719, 47}},
        {mWindow->Player()->SpeedComboBox(), {730, 22, 799, 47}},
        {mWindow->Player()->VolumeButton(), {820, 26, 837, 44}},
        {mWindow->Player()->VolumeTrackBar(), {850, 22, 969, 47}},
        {mWindow->Player()->VolumeLabel(), {980, 22, 1019, 47}},
    };
    for (auto& [widget, rect] : rects)
        EXPECT_EQ(widget->Geometry(), rect);
    // Half the play button's 50-pixel width (95..144); the previous button is 38 wide (23..60),
    // hence 19.
    EXPECT_EQ(mWindow->Player()->PlayButton()->Radius(), 25);
    EXPECT_EQ(mWindow->Player()->PreviousButton()->Radius(), 19);
    EXPECT_EQ(mWindow->Player()->SpeedComboBox()->SelectedText(), "1.0x");
    EXPECT_EQ(mWindow->Player()->VolumeTrackBar()->Value1(), 100);
    EXPECT_EQ(mWindow->Player()->VolumeLabel()->Text(), "100%");
    EXPECT_EQ(mWindow->Player()->PositionLabel()->Text(), "00:00");
    // Neither reached the player before the operator changed them.
    EXPECT_EQ(AudioPlayer::Instance()->Volume, 128);
    EXPECT_EQ(AudioPlayer::Instance()->Speed(), 1.0f);
    EXPECT_TRUE(SameImage(mWindow->LogoButton()->ImageNormal(), Resources::Logo));
}

TEST_F(MainWindowTest, NeverShrinksBelowWhatKeepsEveryControlInReach)
{
    mAlive = mWindow->SlotToken();
    // The player panel's volume label ends at 1019; six tabs of 90 lie
    // between the 50-pixel caption and the 70-pixel panel.
    EXPECT_EQ(mWindow->MinimumSize(), (JSize{1020, 660}));
    // Too small, then large, then back to the drawn size; only the final layout is checked, so a
    // shrink or a grow must leave no trace.
    for (JSize size : {JSize{198, 50}, JSize{1600, 900}, JSize{1024, 660}}) {
        const JRect& at = mWindow->Geometry();
        // An inclusive rect ends one short of left + width.
        mWindow->SetGeometry({at.left, at.top, at.left + size.width - 1, at.top + size.height - 1});
        mWindow->Relayout();
    }
    EXPECT_EQ(mWindow->DownloadButton()->Geometry(), (JRect{755, 0, 799, 49}));
    EXPECT_EQ(mWindow->DeviceManageButton()->Geometry(), (JRect{800, 0, 844, 49}));
    EXPECT_EQ(mWindow->SettingButton()->Geometry(), (JRect{845, 0, 889, 49}));
}

// Taller than drawn, as maximized, the tab bar's colour reaches below its
// six tabs down to the player panel.
TEST_F(MainWindowTest, TheTabBarsColourFillsItsHeight)
{
    mAlive = mWindow->SlotToken();
    mWindow->SetVisible(true);
    const JRect& at = mWindow->Geometry();
    // 1280 x 800, so the panel starts at 730 and the tab bar runs 50..729.
    mWindow->SetGeometry({at.left, at.top, at.left + 1279, at.top + 799});
    UiLoop::Settle();
    // Forces a repaint of the whole window so the pixel buffer below is current.
    JApplication::RequestUpdate(mWindow, mWindow->LocalRect(), true);
    // Saved for a person to inspect; the path is printed.
    const std::string picture = SaveWindowPicture({mWindow}, "MainWindowTaller");
    std::printf("picture: %s\n", picture.c_str());
    // Below the sixth tab, which ends at 50 + 6 x 90.
    const uint32_t* pixels = mWindow->Window()->mPixels;
    // Row stride is the 1280-pixel width; x = 60 lies inside the 120-wide tab column, and 729 is
    // its last row above the panel.
    for (int y : {600, 700, 729})
        EXPECT_EQ(pixels[y * 1280 + 60], Skin::Instance()->AccentColor) << y;
}

TEST_F(MainWindowTest, ThePanelFollowsThePlayerAndTheOperator)
{
    mAlive = mWindow->SlotToken();
    AudioPlayer* player = AudioPlayer::Instance();
    struct TimeCase
    {
        int seconds;
        const char* text;
    };
    // Minutes are not capped at 59: 7507 s is 125 min 7 s.
    for (TimeCase c : {TimeCase{0, "00:00"}, {65, "01:05"}, {3599, "59:59"}, {7507, "125:07"}}) {
        // Emitting the player's signals directly stands for its own reports.
        player->PlayPositionChanged(c.seconds);
        player->DurationChanged(c.seconds);
        EXPECT_EQ(mWindow->Player()->PositionLabel()->Text(), c.text);
        EXPECT_EQ(mWindow->Player()->DurationLabel()->Text(), c.text);
    }

    struct VolumeCase
    {
        int value;
        const char* text;
        int volume;
        const JImage* image;
    };
    // 50% reaches the player as 64 and 100% as 128; only 0 shows the mute image, and the second 0
    // checks the return from 1 to mute.
    for (VolumeCase c : {VolumeCase{0, "0%", 0, &Resources::Mute},
                         {50, "50%", 64, &Resources::Vocal},
                         {1, "1%", 1, &Resources::Vocal},
                         {0, "0%", 0, &Resources::Mute},
                         {100, "100%", 128, &Resources::Vocal},
                         // Past either end, the bar stops at it.
                         {101, "100%", 128, &Resources::Vocal},
                         {-1, "0%", 0, &Resources::Mute}}) {
        mWindow->Player()->VolumeTrackBar()->SetValue1(c.value);
        EXPECT_EQ(mWindow->Player()->VolumeLabel()->Text(), c.text);
        EXPECT_EQ(player->Volume, c.volume);
        EXPECT_TRUE(SameImage(mWindow->Player()->VolumeButton()->ImageNormal(), *c.image)) << c.value;
    }

    const float speeds[] = {2.0f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f};
    // Visited out of order so each selection changes the index and must reach the player.
    for (int index : {0, 5, 2, 4, 1, 3}) {
        mWindow->Player()->SpeedComboBox()->SetSelectedIndex(index);
        EXPECT_EQ(player->Speed(), speeds[index]);
    }

    player->PlayStateChanged(true);
    EXPECT_TRUE(SameImage(mWindow->Player()->PlayButton()->ImageNormal(), Resources::PauseButton));
    player->PlayStateChanged(false);
    EXPECT_TRUE(SameImage(mWindow->Player()->PlayButton()->ImageNormal(), Resources::PlayButton));
    // Value2 follows the fetched percent, Value1 the read percent.
    player->FetchPercentChanged(70);
    player->ReadPercentChanged(30);
    EXPECT_EQ(mWindow->Player()->PositionTrackBar()->Value2(), 70);
    EXPECT_EQ(mWindow->Player()->PositionTrackBar()->Value1(), 30);
}

TEST_F(MainWindowTest, OnlyTheOperatorsMoveOfTheHandleSeeks)
{
    mAlive = mWindow->SlotToken();
    mWindow->SetVisible(true);
    AudioPlayer* player = AudioPlayer::Instance();
    // -1 means no report yet.
    int reported = -1;
    // The slot writes into this test's frame: it goes with the test.
    struct Disconnecting
    {
        AudioPlayer* player;
        JSignal<int>::Connection connection;
        // Disconnects when the test leaves, an ASSERT's early return included, so the slot never
        // writes into a gone frame.
        ~Disconnecting() { player->ReadPercentChanged.Disconnect(connection); }
    } reporting{player, player->ReadPercentChanged.Connect([&](int percent) { reported = percent; })};
    // The player reports one percent every 0.2 s.
    ASSERT_NO_FATAL_FAILURE(PlaySilence());
    // Paused, no real report can arrive while the handle is checked.
    player->PauseResume();

    // The player's own report moves the handle and nothing else.
    player->ReadPercentChanged(80);
    EXPECT_EQ(mWindow->Player()->PositionTrackBar()->Value1(), 80);
    player->PauseResume();
    ASSERT_TRUE(UiLoop::RunUntil([&] { return reported >= 0 && reported < 80; })) << reported;

    // The operator's press halfway along the line seeks there.
    JTrackBar* bar = mWindow->Player()->PositionTrackBar();
    // Halfway is 50%; the wait accepts 45 or more as slack for where the press lands.
    QueueClick(bar, {bar->Width() / 2, bar->Height() / 2});
    EXPECT_TRUE(UiLoop::RunUntil([&] { return reported >= 45; })) << reported;
    player->Stop();
}

// Paused, no read follows to tell where playback stands: the seek itself
// shows the place it moved to, on the handle and in the position label.
TEST_F(MainWindowTest, ASeekWhilePausedShowsTheNewPlaceAtOnce)
{
    mAlive = mWindow->SlotToken();
    mWindow->SetVisible(true);
    AudioPlayer* player = AudioPlayer::Instance();
    ASSERT_NO_FATAL_FAILURE(PlaySilence());
    player->PauseResume();
    ASSERT_TRUE(SameImage(mWindow->Player()->PlayButton()->ImageNormal(), Resources::PlayButton));
    struct Case
    {
        int percent;
        const char* position;
    };
    JTrackBar* bar = mWindow->Player()->PositionTrackBar();
    // Percent of the 20 s recording: 75% is 15 s and 50% is 10 s.
    for (Case c : {Case{75, "00:15"}, {0, "00:00"}, {100, "00:20"}, {50, "00:10"}}) {
        // Emits the commit as if the operator released the handle.
        bar->mValue1Committed(c.percent);
        EXPECT_EQ(mWindow->Player()->PositionLabel()->Text(), c.position) << c.percent;
        EXPECT_EQ(bar->Value1(), c.percent);
    }
    player->Stop();
}

// A play-back that reaches the end of its recording reads as finished: the
// play button as a stopped player shows it, the handle and the position at
// the end. Play then plays the recording again from its start.
TEST_F(MainWindowTest, APlayBackThatReachedItsEndReadsAsFinished)
{
    mAlive = mWindow->SlotToken();
    mWindow->SetVisible(true);
    const std::string recording = MakeTestFolder("recordings") + "/second.alaw";
    // 8000 bytes last one second, so the end comes soon.
    std::ofstream(recording, std::ios::binary) << std::string(8000, '\xD5');
    PlayerPanel* panel = mWindow->Player();
    AudioPlayer::Instance()->Play(recording.c_str());
    ASSERT_TRUE(UiLoop::RunUntil(
        [&] { return SameImage(panel->PlayButton()->ImageNormal(), Resources::PauseButton); }));
    // The play image after the pause image means the player stopped at the end.
    ASSERT_TRUE(UiLoop::RunUntil([&] {
        return SameImage(panel->PlayButton()->ImageNormal(), Resources::PlayButton);
    })) << "still shown playing at "
        << panel->PositionLabel()->Text().StdString();
    EXPECT_EQ(panel->PositionLabel()->Text(), "00:01");
    EXPECT_EQ(panel->DurationLabel()->Text(), "00:01");
    EXPECT_EQ(panel->PositionTrackBar()->Value1(), 100);

    // After the end, Play must start again from the beginning, so the handle drops below 100 while
    // playing.
    Click(panel->PlayButton());
    ASSERT_TRUE(UiLoop::RunUntil(
        [&] { return SameImage(panel->PlayButton()->ImageNormal(), Resources::PauseButton); }));
    EXPECT_LT(panel->PositionTrackBar()->Value1(), 100);
    ASSERT_TRUE(UiLoop::RunUntil(
        [&] { return SameImage(panel->PlayButton()->ImageNormal(), Resources::PlayButton); }));
    EXPECT_EQ(panel->PositionTrackBar()->Value1(), 100);
    AudioPlayer::Instance()->Stop();
}

TEST_F(MainWindowTest, TheTopBarAndThePagesSwitchTabs)
{
    mAlive = mWindow->SlotToken();
    Click(mWindow->DownloadButton());
    EXPECT_EQ(Current(), Page("download"));
    Click(mWindow->DeviceManageButton());
    EXPECT_EQ(Current(), Page("devices"));
    // Index 6 is DeviceManagePage's place in the tab order.
    EXPECT_EQ(mWindow->Tabs()->SelectedIndex(), 6);
    // Cleared so only the hook calls below are compared.
    mCalls.log.clear();

    // The devices the pages name reach the settings page as they are.
    const std::shared_ptr<Device> first =
        DeviceManager::CreateDevice(JString(MakeTestFolder("First")), "ETESTMAINWINDOW00001");
    const std::shared_ptr<Device> second =
        DeviceManager::CreateDevice(JString(MakeTestFolder("Second")), "ETESTMAINWINDOW00002");
    ASSERT_TRUE(first && second);
    // Should switch to the settings tab and log a SelectChannel with this device and channel 5.
    mCalls.monitor->ChannelSettingsRequested(second, 5);
    EXPECT_EQ(Current(), Page("setting"));
    // Moving off the settings tab first makes the next switch to it observable.
    mWindow->Tabs()->SetSelectedIndex(0);
    mCalls.deviceManage->DeviceSettingsRequested(first);
    EXPECT_EQ(Current(), Page("setting"));
    mCalls.record->DownloadsQueued();
    EXPECT_EQ(Current(), Page("download"));
    // Index 1 is the record page, whose activation is logged; index 2 then moves away, and the
    // previous/next clicks still reach the record page.
    mWindow->Tabs()->SetSelectedIndex(1);
    mWindow->Tabs()->SetSelectedIndex(2);
    Click(mWindow->Player()->PreviousButton());
    Click(mWindow->Player()->NextButton());
    EXPECT_EQ(mCalls.log, (std::vector<std::string>{"select channel ETESTMAINWINDOW00002 5",
                                                    "select device ETESTMAINWINDOW00001", "activate record",
                                                    "previous record", "next record"}));
}

TEST_F(MainWindowTest, TakesTheSkinAndTheLanguage)
{
    mAlive = mWindow->SlotToken();
    const Skin* skin = Skin::Instance();
    EXPECT_EQ(skin->AccentColor, 0xFF52B2FAu);
    for (JImageButton* button : {mWindow->Player()->PlayButton(), mWindow->Player()->PreviousButton(),
                                 mWindow->Player()->NextButton()})
        EXPECT_EQ(button->BackColor(), skin->AccentColor);
    EXPECT_EQ(mWindow->Player()->BorderColor(), skin->BorderColor);
    // SetUp chose Simplified Chinese, so the title must match that language file's entry for
    // MainWindow.
    std::ifstream file("Resources/Language/简体中文.json");
    const nlohmann::json texts = nlohmann::json::parse(file);
    EXPECT_EQ(mWindow->Title().StdString(), texts["MainWindow"]["Text"].get<std::string>());
}

// The window manager's close of a window that a modal one blocks.
void QueueSystemClose(JWidget* window)
{
    // A window close for the shown window's SDL ID, as the window manager would send; the cast
    // needs the window to have an SdlWindow.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = static_cast<SdlWindow*>(window->Window())->WindowID();
    SDL_PushEvent(&event);
}

TEST_F(MainWindowTest, ACloseRequestUnderTheModalPreferencesIsDropped)
{
    mAlive = mWindow->SlotToken();
    mWindow->SetVisible(true);
    bool stillOpen = false;
    // The settings click below runs modally on this thread until Quit; this thread posts work onto
    // the UI loop meanwhile.
    std::thread actor([&] {
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] { QueueSystemClose(mWindow); }));
        // Once the loop has taken the close from SDL's queue, it has been
        // dealt with.
        bool pending = true;
        // Up to 3000 x 10 ms, about 30 s, for the close to leave SDL's queue.
        for (int i = 0; i < 3000 && pending; ++i) {
            ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
                pending = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0;
            }));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(pending);
        // Ten more turns, so any later handling of the close has had its chance.
        for (int tick = 0; tick < 10; ++tick)
            ASSERT_TRUE(UiLoop::RunOnUiThread([] {}));
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
            stillOpen = mWindow->Settings()->Visible(false);
            // Ends the modal run, so the click returns and the join can finish.
            mWindow->Settings()->Quit();
        }));
    });
    Click(mWindow->SettingButton());
    actor.join();
    EXPECT_TRUE(stillOpen);
    int ticks = 0;
    // Ten ticks later the dropped close has still not destroyed the window.
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 10; }));
    EXPECT_FALSE(mAlive.expired());
    // Without a modal window the same close is taken; the last window gone
    // ends the loop.
    QueueSystemClose(mWindow);
    (void)UiLoop::RunUntil([&] { return mAlive.expired(); });
    EXPECT_TRUE(mAlive.expired());
}

// The tips over the main window that are on screen.
std::vector<TipWindow*> ShownTips(JWidget* window)
{
    // Only visible TipWindow children of the window count.
    std::vector<TipWindow*> tips;
    for (JObject* child : window->Children())
        if (auto* tip = dynamic_cast<TipWindow*>(child); tip && tip->Visible(false))
            tips.push_back(tip);
    return tips;
}

TEST(MainWindowStartUp, UnreadableUserFilesSetAsideAreNamedOnceTheWindowIsUp)
{
    // The user files are read once a process, at first use: a process of its own.
    if (RanInChild())
        return;
    const LanguageGuard language;
    const ServicesGuard services;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string folder = JFilePath::AppConfigLocation().StdString();
    std::filesystem::create_directories(folder);
    // Both files are cut off mid-value, so neither parses.
    std::ofstream(folder + "/ParlonApp.json") << "{\"Language\": ";
    std::ofstream(folder + "/Contacts.json") << "[{\"Name\": 7";

    OffscreenApplication application;
    PageCalls calls;
    auto* window = new MainWindow(nullptr, TestPages(calls));
    window->mName = "MainWindow";
    UI::Init();
    int ticks = 0;
    // Ten turns of the loop while hidden: no tip may appear before the window is shown.
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 10; }));
    EXPECT_TRUE(ShownTips(window).empty()) << "a tip before the window is up";

    window->SetVisible(true);
    // The translated prefix, then both set-aside paths, the settings file first, separated by a
    // comma.
    const std::string expected = Language::Instance()->TranslateWord("UnreadableFileSetAside").StdString() +
                                 folder + "/ParlonApp.json.bad, " + folder + "/Contacts.json.bad";
    EXPECT_TRUE(UiLoop::RunUntil([&] {
        std::vector<TipWindow*> tips = ShownTips(window);
        return tips.size() == 1 && tips[0]->TextLabel()->Text().StdString() == expected;
    }));
    std::ifstream kept(folder + "/ParlonApp.json.bad");
    // The set-aside copy keeps the original bytes unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"Language\": ");
    // The unreadable contacts file no longer exists under its own name.
    EXPECT_FALSE(std::filesystem::exists(folder + "/Contacts.json"));
    delete window;
}

// The main window over the test pages, shown, its texts applied.
MainWindow* ShownMainWindow(PageCalls& calls)
{
    // The caller owns the returned window and deletes it.
    auto* window = new MainWindow(nullptr, TestPages(calls));
    window->mName = "MainWindow";
    UI::Init();
    window->SetVisible(true);
    return window;
}

// Play without a sound output that opens (a driver SDL does not have): a tip
// says that nothing plays, and SDL's reason.
TEST(MainWindowSound, NoSoundOutputIsToldInATip)
{
    const LanguageGuard language;
    const ServicesGuard services;
    // A driver name SDL cannot open, so the output fails.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    OffscreenApplication application;
    PageCalls calls;
    MainWindow* window = ShownMainWindow(calls);
    const std::string recording = TestHome() + "/silence.al";
    std::ofstream(recording, std::ios::binary) << std::string(8000, '\xD5');
    AudioPlayer::Instance()->Play(JString(recording.c_str()));
    const std::string start = "无法打开声音输出，无法播放（";
    std::string shown;
    EXPECT_TRUE(UiLoop::RunUntil([&] {
        // Keeps the text of the last visible tip.
        for (TipWindow* tip : ShownTips(window))
            shown = tip->TextLabel()->Text().StdString();
        // Longer than the prefix plus the closing bracket, so some reason text sits between them.
        return shown.starts_with(start) && shown.size() > start.size() + std::string("）").size();
    })) << shown;
    delete window;
}

// A recording that plays nothing says why in a tip: one over the playback
// limit (here a local file of that size), one that cannot be read.
TEST(MainWindowSound, ARecordingThatPlaysNothingIsToldInATip)
{
    const LanguageGuard language;
    const ServicesGuard services;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioPlayer::Instance()->Restart();
    OffscreenApplication application;
    PageCalls calls;
    MainWindow* window = ShownMainWindow(calls);
    const std::string large = TestHome() + "/large.al";
    std::ofstream(large, std::ios::binary).close();
    // One byte past the limit; resize_file makes the size without writing data.
    std::filesystem::resize_file(large, AudioStream::MaxSize + 1);
    const std::pair<std::string, std::string> cases[] = {
        {large, "录音大于 512 MB，无法播放"},
        {TestHome() + "/missing.al", "无法取得录音，未能播放"},
    };
    for (const auto& [recording, text] : cases) {
        SCOPED_TRACE(recording);
        const std::string expected = text;
        AudioPlayer::Instance()->Play(JString(recording.c_str()));
        std::string shown;
        EXPECT_TRUE(UiLoop::RunUntil([&] {
            for (TipWindow* tip : ShownTips(window))
                shown = tip->TextLabel()->Text().StdString();
            return shown == expected;
        })) << shown;
        // Deleting the tips leaves the next case to find only its own.
        for (TipWindow* tip : ShownTips(window))
            delete tip;
    }
    delete window;
}

// The threads of this process that are ours: SDL names its own.
int OurThreads()
{
    // The process's name; threads SDL names itself carry other names and are not counted.
    std::ifstream self("/proc/self/comm");
    std::string name;
    std::getline(self, name);
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        // Adds 1 for each thread that shares the process's name.
        count += threadName == name;
    }
    return count;
}

// Only the audio player's live-stream client keeps its io thread, idle, until
// the player itself goes at exit; an earlier test of the process may have
// started it already. A thread told to stop may take a moment to end on a
// busy machine: the count is waited for, not read once.
bool OnlyThePlayersThreadIsLeft(int before)
{
    // before + 1 allows for the player's io thread.
    return bool(PollUntil([&] { return OurThreads() <= before + 1; }));
}

TEST(MainWindowShutdown, NoThreadOfOursOutlivesTheWindow)
{
    const LanguageGuard language;
    const ServicesGuard services;
    // An update server that takes the connection and never answers: the
    // check is still running when the window goes.
    const LoopbackListener stalling(4);
    ASSERT_GT(stalling.Port(), 0);
    // Sends the update check to the listener, which never answers.
    setenv("PARLON_UPDATE_SERVER_URL", ("https://127.0.0.1:" + std::to_string(stalling.Port())).c_str(), 1);

    OffscreenApplication application;
    // Counted after the application exists but before the window.
    const int before = OurThreads();
    PageCalls calls;
    auto* window = new MainWindow(nullptr, TestPages(calls));
    UI::Init();
    // The window's start-up adds threads of ours, the update check among them.
    EXPECT_GT(OurThreads(), before);
    delete window;
    EXPECT_TRUE(OnlyThePlayersThreadIsLeft(before)) << OurThreads() << " threads of ours, " << before << " before";
}

// A quit from the system (a signal, the display gone) ends the loop with the
// window still there: it goes all the same, and the services with it.
TEST(MainWindowShutdown, ASystemQuitStillTakesTheWindowAndItsServices)
{
    const LanguageGuard language;
    const ServicesGuard services;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    OffscreenApplication application;
    const int before = OurThreads();
    PageCalls calls;
    auto* window = new MainWindow(nullptr, TestPages(calls));
    const std::weak_ptr<const void> alive = window->SlotToken();
    UI::Init();
    window->SetVisible(true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before Run, so the loop ends as soon as it starts.
    SDL_PushEvent(&quit);
    UI::Run(window);
    // Expired means Run's end took the window down, with no delete here.
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(OnlyThePlayersThreadIsLeft(before)) << OurThreads() << " threads of ours, " << before << " before";
}

} // namespace
