// One operation page in a window of its own over a test recorder started in
// this process, for tests that drive it with real input:
//
//     PageHost monitor|record [FOLDER]
//
// FOLDER (without it, a temporary folder removed at a clean exit) holds HOME
// and the XDG folders ("Home"), the recorder's fixture ("Recorder": eight
// lines, recordings today, five days ago and nine days ago) and the folder
// that the folder chooser answers once ("Downloads"; a scripted stand-in, no
// zenity runs).
//
// It reports "at NAME X Y" for the screen points the tests click and "ready"
// once the device is online and the page laid out, then what changes:
// "monitoring on" or "monitoring off" each time the audio player says so;
// "rows N" when the record list's length changes; "chooser TITLE" for each
// folder chooser; "downloaded N failed M" once every queued download has
// ended. It runs until killed.
#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/MonitorPage.h>
#include <app/pages/RecordPage.h>
#include <app/services/AudioPlayer.h>
#include <app/services/DownloadManager.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/UI.h>

#include "pages/FindNamed.h"
#include "pages/PageRecorder.h"
#include "shell/ScriptedFileDialog.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JGridList.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void SayAt(const char* name, const JWidget* widget, const JPoint& point)
{
    const JPoint at = widget->MapToGlobal(point);
    Say("at " + std::string(name) + " " + std::to_string(at.x) + " " + std::to_string(at.y));
}

// The local date that many days before today.
RecordingPlan::Day DaysAgo(int days)
{
    const time_t now = time(nullptr);
    tm date;
    localtime_r(&now, &date);
    date.tm_hour = 12;
    date.tm_mday -= days;
    mktime(&date);
    return {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday};
}

// The points a test clicks, from the page as laid out.
void ReportMonitorPage(MonitorPage* page)
{
    JGridList* grid = page->GridList();
    SayAt("Row2", grid, {grid->EffectiveColumnWidth(0) + 30, 30 + 2 * 25 + 12});
}

void ReportRecordPage(RecordPage* page)
{
    const auto middle = [](const JWidget* widget) {
        return JPoint{widget->Width() / 2, widget->Height() / 2};
    };
    JCheckBox* oneWeek = FindNamed<JCheckBox>(page, "OneWeekCheckBox");
    JButton* query = FindNamed<JButton>(page, "QueryButton");
    SayAt("OneWeek", oneWeek, middle(oneWeek));
    SayAt("Query", query, middle(query));
    // Below the list's top border: the check column's header, and the first
    // row's start time.
    JGridList* grid = page->GridList();
    const int check = grid->EffectiveColumnWidth(0);
    SayAt("CheckAll", grid, {check / 2, 1 + 15});
    SayAt("Row0", grid, {check + grid->EffectiveColumnWidth(1) / 2, 1 + 30 + 12});
}

// What changed on the record page since the last look.
class RecordPageWatch
{
public:
    RecordPageWatch(RecordPage* page, const ScriptedFileDialog& dialogs) : mPage(page), mDialogs(dialogs) {}

    void Look()
    {
        int rows = 0;
        {
            std::lock_guard lock(mPage->Model().Mutex());
            rows = mPage->Model().RowCount();
        }
        if (rows != mRows)
            Say("rows " + std::to_string(mRows = rows));
        const std::vector<FileDialog::Request> requests = mDialogs.Requests();
        for (; mChoosers < requests.size(); ++mChoosers)
            Say("chooser " + requests[mChoosers].Title.StdString());
        DownloadManager* downloads = DownloadManager::Instance();
        int finished = 0, failed = 0;
        downloads->Lock();
        const int count = downloads->TaskCount();
        for (int index = 0; index < count; ++index) {
            finished += downloads->TaskAt(index)->Status == DownloadFinished;
            failed += downloads->TaskAt(index)->Status == DownloadFailed;
        }
        downloads->Unlock();
        if (count > mEnded && finished + failed == count) {
            mEnded = count;
            Say("downloaded " + std::to_string(finished) + " failed " + std::to_string(failed));
        }
    }

private:
    RecordPage* mPage;
    const ScriptedFileDialog& mDialogs;
    int mRows = 0;
    size_t mChoosers = 0;
    int mEnded = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "monitor" && kind != "record") {
        std::fprintf(stderr, "usage: PageHost monitor|record [FOLDER]\n");
        return 2;
    }
    const bool temporary = argc <= 2;
    char pattern[] = "/tmp/PageHostXXXXXX";
    if (temporary && !mkdtemp(pattern))
        return 1;
    const std::string folder = temporary ? pattern : argv[2];
    const std::string home = folder + "/Home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    PageRecorder recorder;
    recorder.identity.ID = "EPAGEHOST00000000001";
    recorder.identity.Channels = 8;
    recorder.days = {DaysAgo(9), DaysAgo(5), DaysAgo(0)};
    std::filesystem::create_directories(folder + "/Downloads");
    if (!recorder.Start(folder + "/Recorder"))
        return 1;
    ScriptedFileDialog dialogs;
    dialogs.Script({true, JString(folder + "/Downloads")});

    JApplication application;
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle(kind == "monitor" ? "Monitor page" : "Record page");
    window.SetGeometry({0, 0, 999, 499});
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({80, 80});
    MonitorPage* monitorPage = nullptr;
    RecordPage* recordPage = nullptr;
    if (kind == "monitor") {
        monitorPage = new MonitorPage();
        monitorPage->mName = "MonitorPage";
        tabs->AddPage(monitorPage);
    } else {
        recordPage = new RecordPage();
        recordPage->mName = "RecordPage";
        tabs->AddPage(recordPage);
    }
    tabs->SetSelectedIndex(0);
    // The program's font, accent and icon tints; then its English texts.
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    AudioPlayer::Instance()->MonitorStateChanged.Connect(
        [](bool on) { Say(on ? "monitoring on" : "monitoring off"); });
    window.SetVisible(true);

    if (!recorder.Register("Front desk"))
        return 1;
    recorder.LogIn();
    Device* device = recorder.device.get();
    const auto online = [&] {
        return device->ConnectState == Connected &&
               (!monitorPage ||
                monitorPage->GridList()->GetMetrics().mRowCount == recorder.identity.Channels);
    };
    while (!online()) {
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (monitorPage)
        recorder.server.PushStatus(
            R"({"ChannelList":[{"Channel":2,"State":4,"Ring":3,"PhoneNumber":"5550142"},)"
            R"({"Channel":5,"State":7,"TalkTime":3725,"PhoneNumber":"5550199"}]})");

    // Reported from the running loop, once the page has been laid out; then
    // the record page is looked at ten times a second. Calls still queued
    // when the loop has ended do nothing.
    RecordPageWatch watch(recordPage, dialogs);
    const auto running = std::make_shared<std::atomic<bool>>(true);
    std::thread reporter([&, running] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([&, running] {
            if (!*running)
                return;
            if (monitorPage)
                ReportMonitorPage(monitorPage);
            else
                ReportRecordPage(recordPage);
            Say("ready");
        });
        while (recordPage && *running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            JSignalSlot::Push([&watch, running] {
                if (*running)
                    watch.Look();
            });
        }
    });
    JApplication::Exec(nullptr);
    *running = false;
    reporter.join();
    AudioPlayer::Instance()->Shutdown();
    DownloadManager::Instance()->Shutdown();
    DeviceManager::Instance().Shutdown();
    if (temporary)
        std::filesystem::remove_all(folder);
    return 0;
}
