// The monitor page and the record page in the page host.
//
// MonitorPage: one recorder of eight lines, "Front desk", its fixture in
// FOLDER/EMONITORPAGEHOST0001; line 2 rings and line 5 talks once it is
// online. Reports "at Row2 X Y" (the third line's channel cell), then
// "monitoring on" or "monitoring off" each time the audio player says so,
// and "tip TEXT" when a tip opens.
//
// RecordPage: the record page, then the download page, which the record
// page's queued downloads bring forward as in the main window. One recorder
// of eight lines, "Front desk", its fixture in FOLDER/ERECORDPAGEHOST00001
// with recordings today, five days ago and nine days ago; the folder chooser
// is the dialog layer's scripted stand-in (no zenity runs), which answers
// FOLDER/Downloads once. Reports "at NAME X Y" for the "One week" box, the
// Query button, the check column's header, the first two rows' check boxes
// and the first and third rows' start times; then "rows N" when the record
// list's length changes, "at Cancel X Y" when a wait window offers Cancel,
// "tip TEXT" when a tip opens, "ticked R,R,..." when the ticked rows change,
// "playing R" when the row played changes, "chooser TITLE" for each folder
// chooser, "downloaded N failed M" once every queued download has ended and
// "download page rows N" when the download list's length changes.
//
// RecordPageHeldChooser: the same, but the folder chooser stays open until
// FOLDER/release exists; it also reports "at PhoneNumberCheck X Y" and "at
// PhoneNumberBox X Y", and "ticked files NAME,NAME,..." after each "ticked"
// line.
#include "PageHost.h"

#include <app/pages/DownloadPage.h>
#include <app/pages/MonitorPage.h>
#include <app/pages/RecordPage.h>
#include <app/services/AudioPlayer.h>
#include <app/services/DownloadManager.h>
#include <app/shell/TipWindow.h>
#include <app/shell/WaitWindow.h>

#include "pages/FindNamed.h"
#include "shell/ScriptedFileDialog.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// Says "tip TEXT" when the window shows a tip other than the last one said.
void SayNewTip(Host& host, std::string& said)
{
    std::string tip;
    for (JObject* child : host.Window()->Children()) {
        if (auto* shown = dynamic_cast<TipWindow*>(child))
            tip = shown->TextLabel()->Text().StdString();
    }
    if (tip != said && !tip.empty())
        Say("tip " + tip);
    said = tip;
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

class HostedMonitorPage final : public HostedPage
{
public:
    bool Prepare(Host& host) override
    {
        return host.AddRecorder("EMONITORPAGEHOST0001", "Front desk", {}, 8);
    }

    void Build(Host& host) override
    {
        mPage = new MonitorPage();
        host.AddPage(mPage, "MonitorPage");
        AudioPlayer::Instance()->MonitorStateChanged.Connect(
            [](bool on) { Say(on ? "monitoring on" : "monitoring off"); });
    }

    void Online(Host& host) override
    {
        PageRecorder& recorder = *host.Recorders().front();
        Host::RunUntil(
            [&] { return mPage->GridList()->GetMetrics().mRowCount == recorder.identity.Channels; });
        recorder.server.PushStatus(
            R"({"ChannelList":[{"Channel":2,"State":4,"Ring":3,"PhoneNumber":"5550142"},)"
            R"({"Channel":5,"State":7,"TalkTime":3725,"PhoneNumber":"5550199"}]})");
    }

    void Report(Host&) override
    {
        JGridList* grid = mPage->GridList();
        SayAt("Row2", grid, {grid->EffectiveColumnWidth(0) + 30, 30 + 2 * 25 + 12});
    }

    void Look(Host& host) override { SayNewTip(host, mTip); }

    void Stop() override { AudioPlayer::Instance()->Shutdown(); }

private:
    MonitorPage* mPage = nullptr;
    std::string mTip;
};

class HostedRecordPage final : public HostedPage
{
public:
    explicit HostedRecordPage(bool holdChooser) : mHoldChooser(holdChooser) {}

    bool Prepare(Host& host) override
    {
        std::error_code error;
        std::filesystem::create_directories(host.Folder() + "/Downloads", error);
        std::function<bool()> heldUntil;
        if (mHoldChooser) {
            heldUntil = [release = host.Folder() + "/release"] {
                std::error_code missing;
                return std::filesystem::exists(release, missing);
            };
        }
        mDialogs.Script({true, JString(host.Folder() + "/Downloads")}, {}, std::move(heldUntil));
        return host.AddRecorder("ERECORDPAGEHOST00001", "Front desk",
                                PageRecorder::ThreeADay({DaysAgo(9), DaysAgo(5), DaysAgo(0)}, 8), 8);
    }

    void Build(Host& host) override
    {
        mPage = new RecordPage();
        host.AddPage(mPage, "RecordPage");
        mDownloadPage = new DownloadPage();
        host.AddPage(mDownloadPage, "DownloadPage");
        mPage->DownloadsQueued.Connect([tabs = host.Tabs()] { tabs->SetSelectedIndex(1); });
    }

    void Report(Host&) override
    {
        JCheckBox* oneWeek = FindNamed<JCheckBox>(mPage, "OneWeekCheckBox");
        SayAt("OneWeek", oneWeek);
        SayAt("Query", FindNamed<JButton>(mPage, "QueryButton"));
        // Below the list's top border: the check column's header, and the
        // first row's start time.
        JGridList* grid = mPage->GridList();
        const int check = grid->EffectiveColumnWidth(0);
        SayAt("CheckAll", grid, {check / 2, 1 + 15});
        SayAt("Row0", grid, {check + grid->EffectiveColumnWidth(1) / 2, 1 + 30 + 12});
        SayAt("Row2", grid, {check + grid->EffectiveColumnWidth(1) / 2, 1 + 30 + 2 * 25 + 12});
        SayAt("Check0", grid, {check / 2, 1 + 30 + 12});
        SayAt("Check1", grid, {check / 2, 1 + 30 + 25 + 12});
        if (mHoldChooser) {
            SayAt("PhoneNumberCheck", FindNamed<JCheckBox>(mPage, "PhoneNumberCheckBox"));
            SayAt("PhoneNumberBox", FindNamed<JTextBox>(mPage, "PhoneNumberTextBox"));
        }
    }

    void Look(Host& host) override
    {
        WaitWindow* wait = nullptr;
        for (JObject* child : mPage->Children())
            wait = wait ? wait : dynamic_cast<WaitWindow*>(child);
        const bool offered = wait != nullptr && wait->CancelOffered();
        if (offered && !mCancelOffered)
            SayAt("Cancel", wait->CancelButton());
        mCancelOffered = offered;
        SayNewTip(host, mTip);
        int rows = 0;
        std::vector<int> ticked;
        std::string tickedFiles;
        int playing = -1;
        {
            std::lock_guard lock(mPage->Model().Mutex());
            rows = mPage->Model().RowCount();
            ticked = mPage->Model().SelectedRows();
            playing = mPage->Model().PlayingRow();
            for (int row : ticked)
                tickedFiles += (tickedFiles.empty() ? "" : ",") + mPage->Model().GetRowFileName(row).StdString();
        }
        if (rows != mRows)
            Say("rows " + std::to_string(mRows = rows));
        if (ticked != mTicked) {
            std::string list;
            for (int row : ticked)
                list += (list.empty() ? "" : ",") + std::to_string(row);
            Say("ticked " + list);
            if (mHoldChooser)
                Say("ticked files " + tickedFiles);
            mTicked = ticked;
        }
        if (playing != mPlaying)
            Say("playing " + std::to_string(mPlaying = playing));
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
        const int listed = mDownloadPage->GridList()->GetMetrics().mRowCount;
        if (listed != mListed)
            Say("download page rows " + std::to_string(mListed = listed));
    }

    void Stop() override
    {
        AudioPlayer::Instance()->Shutdown();
        DownloadManager::Instance()->Shutdown();
    }

private:
    const bool mHoldChooser;
    ScriptedFileDialog mDialogs;
    RecordPage* mPage = nullptr;
    DownloadPage* mDownloadPage = nullptr;
    bool mCancelOffered = false;
    std::string mTip;
    int mRows = 0;
    std::vector<int> mTicked;
    int mPlaying = -1;
    size_t mChoosers = 0;
    int mEnded = 0;
    int mListed = 0;
};

} // namespace

std::unique_ptr<HostedPage> MakeOperationPage(const std::string& name)
{
    if (name == "MonitorPage")
        return std::make_unique<HostedMonitorPage>();
    if (name == "RecordPage")
        return std::make_unique<HostedRecordPage>(false);
    if (name == "RecordPageHeldChooser")
        return std::make_unique<HostedRecordPage>(true);
    return nullptr;
}
