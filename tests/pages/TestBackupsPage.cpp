#include "PageSession.h"

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/pages/BackupsPage.h>
#include <app/services/BackupManager.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/Skin.h>

#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>

using namespace std::chrono_literals;

namespace {

// What the page's header shows.
struct Header
{
    std::string time;
    std::string button;
    bool enabled;

    bool operator==(const Header&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Header& header)
{
    return out << "{" << header.time << ", " << header.button << ", "
               << (header.enabled ? "enabled" : "disabled") << "}";
}

// One cell as the grid reads it, under the model's lock.
struct Cell
{
    std::string text;
    JColor colour;
};

// Calls back on the backup worker at every change of its tasks, until the
// test ends however it ends.
class TasksChangedHook
{
public:
    explicit TasksChangedHook(std::function<void()> callback)
        : mConnection(BackupManager::Instance()->TasksChanged.Connect(std::move(callback), DirectConnection))
    {
    }
    ~TasksChangedHook() { BackupManager::Instance()->TasksChanged.Disconnect(mConnection); }

private:
    JSignal<>::Connection mConnection;
};

// The backups page with a fresh backup folder set; every recorder holds eight
// recordings of 2048 bytes on 2024-03-01, two a channel, of types 0 to 7.
class BackupsPageTest : public PageSessionOf<BackupsPage>
{
protected:
    void SetUp() override
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        mBackupFolder = MakeTestFolder(std::string(test->test_suite_name()) + "." + test->name() + ".Backup");
        mPreviousBackupPath = SoftwareSettings::Instance()->BackupPath.Get();
        SoftwareSettings::Instance()->BackupPath = JString(mBackupFolder + "/");
        PageSessionOf::SetUp();
    }

    void TearDown() override
    {
        for (auto& recorder : mRecorders)
            EXPECT_TRUE(PumpUntil([&] { return !Task(*recorder).Running; }));
        PageSessionOf::TearDown();
        SoftwareSettings::Instance()->BackupPath = mPreviousBackupPath;
    }

    Recorder& AddBackedUpRecorder(const std::string& suffix, Start start)
    {
        RecordingPlan plan;
        plan.Days = {{2024, 3, 1}};
        plan.Channels = 4;
        plan.PerChannel = 2;
        plan.Skip = 0;
        return AddRecorder(suffix, start, [&plan](Recorder& recorder) { recorder.plan = plan; });
    }

    Header Shown() const
    {
        const JButton* button = mPage->StartBackupButton();
        return {mPage->LastBackupTimeLabel()->Text().StdString(), button->Text().StdString(),
                button->Enabled()};
    }

    static DeviceBackupTask Task(const Recorder& recorder)
    {
        BackupManager* manager = BackupManager::Instance();
        manager->Lock();
        const DeviceBackupTask* task = manager->Task(JString(recorder.identity.ID));
        DeviceBackupTask copy = task ? *task : DeviceBackupTask{};
        manager->Unlock();
        return copy;
    }

    Cell CellAt(int row, int column)
    {
        BackupModel& model = mPage->Model();
        model.Lock();
        JVariant value = model.RowData(row, column);
        Cell cell{value.IsString() && value.GetString() ? value.GetString() : "", model.RowForeColor(row)};
        model.Unlock();
        return cell;
    }

    int GridRows() const { return mPage->GridList()->GetMetrics().mRowCount; }
    void Click() { mPage->StartBackupButton()->mClicked(mPage->StartBackupButton()); }

    // The audio files asked for since the requests were cleared.
    static size_t AudioRequests(const Recorder& recorder)
    {
        size_t count = 0;
        for (const auto& request : recorder.server.Requests())
            count += request.Target.substr(0, request.Target.find('?')).ends_with(".wav");
        return count;
    }

    size_t TypeTwoRecordings(const Recorder& recorder) const
    {
        size_t count = 0;
        for (const auto& recording : recorder.recordings)
            count += recording.Type == 2;
        return count;
    }

    std::string StoredBackupTime(const Recorder& recorder) const
    {
        std::ifstream in(mBackupFolder + "/" + recorder.identity.ID + "/LastBackupDate", std::ios::binary);
        auto state = nlohmann::json::parse(std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>(), nullptr, false);
        return state.is_object() ? state.value("BackupTime", "") : "";
    }

    std::string mBackupFolder;
    JString mPreviousBackupPath;
};

TEST_F(BackupsPageTest, ButtonNeedsASelectedOnlineDeviceAndASavedBackupFolder)
{
    const Header idle{"-", "Start backup", true};
    const Header refused{"-", "Start backup", false};
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), -1);
    EXPECT_EQ(Shown(), refused) << "no device";

    Recorder& a = AddBackedUpRecorder("A", LoggedOut);
    EXPECT_EQ(mPage->SelectedDevice(), a.device);
    EXPECT_EQ(Shown(), refused) << "offline";

    ASSERT_TRUE(LogIn(a));
    ASSERT_TRUE(PumpUntil([&] { return Seen(Shown(), idle); })) << Shown();

    // The cleared folder counts once the settings are saved.
    SoftwareSettings* settings = SoftwareSettings::Instance();
    // Without a folder, the note beside the button says what is missing.
    EXPECT_EQ(mPage->NoteLabel()->Text(), "");
    settings->BackupPath = JString();
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(Shown(), refused) << "no folder";
    EXPECT_EQ(mPage->NoteLabel()->Text(), "Choose a backup folder in the preferences first");
    settings->BackupPath = JString(mBackupFolder + "/");
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(Shown(), idle) << "folder again";
    EXPECT_EQ(mPage->NoteLabel()->Text(), "");

    // The button's words follow the language.
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(Shown().button, "开始备份");
    Language::Instance()->SetLanguage(Language::English);
    EXPECT_EQ(Shown(), idle);

    mPage->DeviceTabs()->SelectDevice(-1);
    EXPECT_EQ(mPage->SelectedDevice(), nullptr);
    EXPECT_EQ(Shown(), refused) << "none selected";
    Click();
    EXPECT_FALSE(Task(a).Running);
}

TEST_F(BackupsPageTest, StartPauseResumeAndStartAgainThroughTheManager)
{
    Recorder& a = AddBackedUpRecorder("A", Online);
    AddBackedUpRecorder("B", LoggedOut);
    ASSERT_EQ(mPage->SelectedDevice(), a.device);
    ASSERT_TRUE(PumpUntil([&] { return Seen(Shown(), Header{"-", "Start backup", true}); })) << Shown();

    // The first file is held back, so that the run is surely still going at the second click.
    a.server.Delay("RecordFiles", 2s, 1);
    Click();
    EXPECT_EQ(Shown(), (Header{"-", "Pause backup", true})) << "running";
    Click();
    EXPECT_EQ(Shown(), (Header{"-", "Resume backup", true})) << "paused";
    EXPECT_TRUE(Task(a).Paused);
    Click();
    EXPECT_EQ(Shown(), (Header{"-", "Pause backup", true})) << "resumed";

    // The header and the rows follow the manager's signal.
    ASSERT_TRUE(PumpUntil([&] { return Seen(Shown().button, "Start backup"); })) << Shown();
    const DeviceBackupTask task = Task(a);
    ASSERT_EQ(task.Status, BackupFinished);
    const std::string time = StoredBackupTime(a);
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(Shown(), (Header{time, "Start backup", true}));
    const size_t copied = a.recordings.size() - TypeTwoRecordings(a);
    EXPECT_EQ(AudioRequests(a), copied);
    ASSERT_EQ(task.Files.size(), copied);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), int(copied)); }));
    for (int row = 0; row < GridRows(); ++row) {
        EXPECT_EQ(CellAt(row, BackupModel::FileName).text, task.Files[size_t(row)].FileName.StdString());
        EXPECT_EQ(CellAt(row, BackupModel::Size).text, "2.00 KB");
        EXPECT_EQ(CellAt(row, BackupModel::Percent).text, "100%");
        EXPECT_EQ(CellAt(row, 0).colour, Skin::Instance()->ForeColor);
    }

    // Another device's tab shows its own task: none yet.
    mPage->DeviceTabs()->SelectDevice(1);
    EXPECT_EQ(Shown(), (Header{"-", "Start backup", false}));
    EXPECT_EQ(GridRows(), 0);
    mPage->DeviceTabs()->SelectDevice(0);
    EXPECT_EQ(Shown(), (Header{time, "Start backup", true}));
    EXPECT_EQ(GridRows(), int(copied));

    // A second run finds every file there already.
    a.server.ClearRequests();
    Click();
    EXPECT_EQ(Shown().button, "Pause backup");
    ASSERT_TRUE(PumpUntil([&] { return Shown().button == "Start backup" && !Task(a).Running; })) << Shown();
    EXPECT_EQ(Task(a).Status, BackupFinished);
    EXPECT_EQ(AudioRequests(a), 0u);
}

// Two recorders online: the second tab's button backs up the second
// recorder alone, its tab shows that run, and the first recorder's tab and
// state stay its own.
TEST_F(BackupsPageTest, EachTabsButtonBacksUpItsOwnRecorder)
{
    Recorder& a = AddBackedUpRecorder("A", Online);
    Recorder& b = AddBackedUpRecorder("B", Online);
    a.server.ClearRequests();
    mPage->DeviceTabs()->SelectDevice(1);
    ASSERT_EQ(mPage->SelectedDevice(), b.device);
    ASSERT_TRUE(PumpUntil([&] { return Seen(Shown(), Header{"-", "Start backup", true}); })) << Shown();
    Click();
    ASSERT_TRUE(PumpUntil([&] { return !Task(b).Running && Shown().button == "Start backup"; })) << Shown();
    EXPECT_EQ(Task(b).Status, BackupFinished);
    EXPECT_EQ(Task(a).Status, BackupIdle);
    EXPECT_EQ(AudioRequests(a), 0u);
    const std::string time = StoredBackupTime(b);
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(StoredBackupTime(a), "");
    EXPECT_EQ(Shown(), (Header{time, "Start backup", true}));
    const int copied = int(b.recordings.size() - TypeTwoRecordings(b));
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), copied); }));

    // The first recorder goes offline: the second's tab stays as it was; the
    // first's tab refuses a start and shows no run.
    LogOut(a);
    Settle();
    EXPECT_EQ(Shown(), (Header{time, "Start backup", true}));
    EXPECT_EQ(GridRows(), copied);
    mPage->DeviceTabs()->SelectDevice(0);
    EXPECT_EQ(Shown(), (Header{"-", "Start backup", false}));
    EXPECT_EQ(GridRows(), 0);
    Click();
    EXPECT_FALSE(Task(a).Running);
}

TEST_F(BackupsPageTest, PausedBackupStaysResumableWhenTheDeviceGoesOffline)
{
    Recorder& a = AddBackedUpRecorder("A", Online);
    ASSERT_TRUE(PumpUntil([&] { return Shown().enabled; }));
    a.server.Delay("RecordFiles", 2s, 1);
    Click();
    // Paused inside the run: a run that has not begun by the logout ends at once.
    ASSERT_TRUE(PumpUntil([&] {
        for (const RecorderRequest& request : a.server.Requests()) {
            if (request.Target.find("RecordFiles") != std::string::npos)
                return true;
        }
        return false;
    }));
    Click();
    ASSERT_EQ(Shown(), (Header{"-", "Resume backup", true}));
    {
        std::lock_guard lock(a.device->Mutex);
        a.device->LogoutImpl();
    }
    ASSERT_EQ(a.device->ConnectState, Disconnected);
    JSignalSlot::ExecAll();
    EXPECT_EQ(Shown(), (Header{"-", "Resume backup", true})) << "paused, offline";
    Click();
    EXPECT_EQ(Shown(), (Header{"-", "Pause backup", true})) << "resumed, offline";
    // However the run ends, a new one needs the device online again.
    ASSERT_TRUE(PumpUntil([&] { return !Task(a).Running && Shown().button == "Start backup"; })) << Shown();
    EXPECT_FALSE(Shown().enabled);
}

TEST_F(BackupsPageTest, FailedFileIsDrawnRedWithItsTexts)
{
    Recorder& a = AddBackedUpRecorder("A", Online);
    ASSERT_TRUE(PumpUntil([&] { return Shown().enabled; }));
    // The next record file asked for once the run copies files is the first audio file.
    auto cut = std::make_shared<std::atomic<bool>>(false);
    const JString id(a.identity.ID);
    TestRecorder* server = &a.server;
    TasksChangedHook hook([cut, id, server] {
        BackupManager* manager = BackupManager::Instance();
        manager->Lock();
        const DeviceBackupTask* task = manager->Task(id);
        const bool downloading = task && task->Status == BackupDownloading;
        manager->Unlock();
        if (downloading && !cut->exchange(true))
            server->CutShort("RecordFiles", 1000, 900, 1);
    });
    Click();
    ASSERT_TRUE(PumpUntil([&] { return !Task(a).Running && Shown().button == "Start backup"; })) << Shown();
    const DeviceBackupTask task = Task(a);
    ASSERT_EQ(task.Status, BackupFailed);
    ASSERT_EQ(task.Files.size(), 1u);
    ASSERT_EQ(task.Files[0].Status, BackupFileFailed);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 1); }));
    const Cell name = CellAt(0, BackupModel::FileName);
    EXPECT_EQ(name.colour, Skin::Instance()->ErrorColor);
    EXPECT_EQ(name.text, task.Files[0].FileName.StdString());
    EXPECT_EQ(CellAt(0, BackupModel::Size).text, "0.98 KB");
    EXPECT_EQ(CellAt(0, BackupModel::Percent).text, std::to_string(task.Files[0].Percent) + "%");
    EXPECT_EQ(Shown(), (Header{"-", "Start backup", true}));
}

// A recording the device lists but no longer serves fails its run twice;
// at the third run in a row it is lost: its row is red and says so, the run
// completes, and the header counts what the device no longer holds.
TEST_F(BackupsPageTest, ARecordingTheDeviceLostIsRedNotOnTheDeviceAndCounted)
{
    Recorder& a = AddBackedUpRecorder("A", Online);
    ASSERT_TRUE(PumpUntil([&] { return Shown().enabled; }));
    auto lost = std::find_if(a.recordings.begin(), a.recordings.end(),
                             [](const RecorderRecording& recording) { return recording.Type != 2; });
    ASSERT_NE(lost, a.recordings.end());
    const std::filesystem::path audio = std::filesystem::path(a.folder) / lost->AudioPath;
    std::filesystem::rename(audio, a.folder + "/lost.wav");
    auto lostRow = [&] {
        const DeviceBackupTask task = Task(a);
        for (size_t row = 0; row < task.Files.size(); ++row)
            if (task.Files[row].FileName.StdString().ends_with(audio.filename().string()))
                return int(row);
        return -1;
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Click();
        ASSERT_TRUE(PumpUntil([&] { return !Task(a).Running && Shown().button == "Start backup"; }))
            << Shown();
        const int row = lostRow();
        ASSERT_GE(row, 0);
        ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), int(Task(a).Files.size())); }));
        EXPECT_EQ(CellAt(row, BackupModel::FileName).colour, Skin::Instance()->ErrorColor);
        if (run < 3) {
            EXPECT_EQ(Task(a).Status, BackupFailed);
            EXPECT_EQ(CellAt(row, BackupModel::Percent).text, "0%");
            EXPECT_EQ(mPage->NoteLabel()->Text(), "");
            EXPECT_EQ(Shown().time, "-");
        }
    }
    EXPECT_EQ(Task(a).Status, BackupFinished);
    EXPECT_EQ(CellAt(lostRow(), BackupModel::Percent).text, "not on the device");
    EXPECT_EQ(mPage->NoteLabel()->Text(), "Recordings not on the device: 1");
    EXPECT_EQ(mPage->NoteLabel()->ForeColor(), Skin::Instance()->ErrorColor);
    const std::string time = StoredBackupTime(a);
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(Shown(), (Header{time, "Start backup", true}));
    // The other rows are done and drawn as usual.
    for (int row = 0; row < GridRows(); ++row) {
        if (row != lostRow()) {
            EXPECT_EQ(CellAt(row, 0).colour, Skin::Instance()->ForeColor) << row;
        }
    }
}

} // namespace
