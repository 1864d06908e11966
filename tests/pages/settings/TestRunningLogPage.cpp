#include "SettingPageSession.h"

#include <app/device/DeviceLists.h>
#include <app/device/WebDevice.h>
#include <app/pages/settings/RunningLogPage.h>
#include <app/shell/DeviceTabBar.h>

#include "shell/ScriptedFileDialog.h"
#include "support/AllocationWatch.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JItemList.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using Page = RunningLogPage;

// The lines as a stream reads them, each without one '\r' at its end.
std::vector<std::string> StreamLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class RunningLogPageTest : public SettingPageSession
{
protected:
    Page* LogPage() const { return Find<Page>(); }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> lines;
        for (const JString& line : LogPage()->LogList()->Items())
            lines.push_back(line.StdString());
        return lines;
    }
    void Click(int slot) const { LogPage()->ButtonAt(slot)->mClicked(LogPage()->ButtonAt(slot)); }
    // The log requests the recorder was asked for since the last clear.
    static std::vector<std::string> LogRequests(const Recorder& recorder)
    {
        std::vector<std::string> requests;
        for (const RecorderRequest& request : recorder.server.Requests()) {
            for (const char* name : {"Log.txt", "ClearLog"}) {
                if (request.Target.find(name) != std::string::npos)
                    requests.push_back(name);
            }
        }
        return requests;
    }
    static void WriteLog(const Recorder& recorder, const std::string& text)
    {
        std::ofstream(recorder.folder + "/Log.txt", std::ios::binary) << text;
    }

    // The button's handler, its dialog answering once the whole page has
    // gone.
    void ClickWhileThePageGoes(const Recorder& recorder, void (Page::*click)(JButton*))
    {
        Page* page = LogPage();
        mDialogs.Script({true, JString(recorder.folder + "/saved.txt")}, [this] {
            delete mPage;
            mPage = nullptr;
        });
        (page->*click)(nullptr);
        EXPECT_EQ(mPage, nullptr);
        EXPECT_EQ(mDialogs.Requests().size(), 1u);
        EXPECT_TRUE(LogRequests(recorder).empty());
    }

    ScriptedFileDialog mDialogs;
};

// The lines are held in two blocks, however many there are, not one each:
// freed, they give their memory back at once.
TEST_F(RunningLogPageTest, TheLinesAreThoseAStreamReads)
{
    AddRecorder("A");
    const std::string logs[] = {"a\r\nb\r\n", "a\n\nb", "x\r\r\n", "", "\n", "only"};
    for (const std::string& log : logs) {
        SCOPED_TRACE(log);
        LogPage()->ShowLog(JString(log));
        EXPECT_EQ(Shown(), StreamLines(log));
    }
    std::string log;
    for (int line = 0; line < 100000; ++line)
        log += "2024-03-05 10:20:30 a line of the running log " + std::to_string(line) + "\r\n";
    const JString text(log);
    size_t blocks = 0;
    {
        AllocationWatch watch;
        const JTextList lines = Page::LogLines(text);
        blocks = watch.Count();
        EXPECT_EQ(lines.Size(), 100000);
        EXPECT_EQ(lines[99999].StdString(), "2024-03-05 10:20:30 a line of the running log 99999");
    }
    if (AllocationWatch::Available()) {
        EXPECT_LT(blocks, 100u);
    }
}

TEST_F(RunningLogPageTest, UpdateShowsTheLogAndDownloadSavesItAsTheDeviceHasIt)
{
    Recorder& recorder = AddRecorder("A");
    const std::string log = "boot\r\nline 1 up\r\n\r\ncall on 3\r\n";
    WriteLog(recorder, log);
    EXPECT_TRUE(Shown().empty());
    Click(Page::Reload);
    EXPECT_EQ(TakeTip(), "");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"boot", "line 1 up", "", "call on 3"}));

    const std::string saved = recorder.folder + "/saved.txt";
    mDialogs.Script({true, JString(saved)});
    Click(Page::Download);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    const std::string compare = "cmp -s '" + saved + "' '" + recorder.folder + "/Log.txt'";
    EXPECT_EQ(std::system(compare.c_str()), 0);
    ASSERT_EQ(mDialogs.Requests().size(), 1u);
    EXPECT_EQ(mDialogs.Requests()[0].Type, FileDialog::Kind::SaveFile);
    EXPECT_EQ(mDialogs.Requests()[0].Title.StdString(), "Save running log");

    mDialogs.Script({true, JString(recorder.folder + "/missing/folder/Log.txt")});
    Click(Page::Download);
    EXPECT_EQ(TakeTip(), "Unable to save the log file");
}

// Nothing is sent unless the operator chose a file or answered yes.
TEST_F(RunningLogPageTest, OnlyTheOperatorsConsentSendsARequest)
{
    Recorder& recorder = AddRecorder("A");
    WriteLog(recorder, "kept\n");
    Click(Page::Reload);
    ASSERT_EQ(Shown(), std::vector<std::string>{"kept"});
    struct Case
    {
        int slot;
        FileDialog::Answer answer;
        std::vector<std::string> sent;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {Page::Download, {false, JString()}, {}, {"kept"}},
        {Page::Delete, {false, JString()}, {}, {"kept"}},
        {Page::Delete, {true, JString()}, {"ClearLog"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        recorder.server.ClearRequests();
        mDialogs.Script(c.answer);
        Click(c.slot);
        EXPECT_EQ(LogRequests(recorder), c.sent);
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    EXPECT_EQ(mDialogs.Requests().back().Symbol, FileDialog::Icon::Warning);
    std::ifstream in(recorder.folder + "/Log.txt");
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

// A page closed while its dialog is open is left alone once the dialog
// answers, and nothing is sent.
TEST_F(RunningLogPageTest, ADownloadWhosePageWentSendsNothing)
{
    ClickWhileThePageGoes(AddRecorder("A"), &Page::OnDownloadButtonClicked);
}

TEST_F(RunningLogPageTest, ADeletionWhosePageWentSendsNothing)
{
    ClickWhileThePageGoes(AddRecorder("A"), &Page::OnDeleteButtonClicked);
}

// The longest the UI thread took to run calls queued to it from another
// thread, which asks every few milliseconds while the watch lives: how long
// the thread was held at most.
class LoopWatch
{
public:
    LoopWatch()
    {
        mAsking = std::thread([state = mState] {
            while (!state->stop) {
                const auto asked = std::chrono::steady_clock::now();
                JSignalSlot::Push([state, asked] {
                    const auto waited = std::chrono::steady_clock::now() - asked;
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
                    state->longest = std::max<int64_t>(state->longest, ms);
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~LoopWatch()
    {
        mState->stop = true;
        mAsking.join();
    }
    int64_t LongestMilliseconds() const { return mState->longest; }

private:
    struct State
    {
        std::atomic<bool> stop = false;
        // Written on the UI thread only.
        int64_t longest = 0;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
    std::thread mAsking;
};

// A log of as many lines as the page shows, read twice, is cut into lines
// off the UI thread: the window keeps answering throughout, and shows every
// line. What the window may wait is set against the work it must not do,
// cutting the log into lines, timed here in the same run: under any build and
// load, cut on the UI thread it would wait about that long. One line more is
// refused with the device client's message and leaves the lines shown; a
// deletion clears them.
TEST_F(RunningLogPageTest, TheLongestLogNeverHoldsTheWindow)
{
    // The lines are shown while the device stays online. A slow run (under
    // ThreadSanitizer on a busy machine) may keep the status socket silent
    // longer than a device's usual silence; it must not end the login.
    Recorder& recorder = AddRecorder("A", LoggedOut);
    auto* device = dynamic_cast<WebDevice*>(recorder.device.get());
    ASSERT_NE(device, nullptr);
    device->SetStatusIdleTimeout(std::chrono::minutes(10));
    ASSERT_TRUE(LogIn(recorder));
    std::string log;
    const std::string line = "2024-03-05 10:20:30 line ";
    log.reserve((line.size() + 8) * DeviceLists::MaxRunningLogLines);
    for (size_t number = 0; number < DeviceLists::MaxRunningLogLines; ++number)
        log += line + std::to_string(number % 10000) + "\n";
    WriteLog(recorder, log);
    const auto cutStarted = std::chrono::steady_clock::now();
    {
        JVector<JString> cut;
        for (size_t start = 0, end; start < log.size(); start = end + 1) {
            end = log.find('\n', start);
            cut.Append(JString(log.data() + start, int(end - start)));
        }
        ASSERT_EQ(size_t(cut.Size()), DeviceLists::MaxRunningLogLines);
    }
    const auto cutTook = std::chrono::steady_clock::now() - cutStarted;
    const int64_t cutMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(cutTook).count();
    int64_t longest = 0;
    const std::string before = MemoryFigures();
    {
        LoopWatch watch;
        for (int read = 0; read < 2; ++read) {
            Click(Page::Reload);
            EXPECT_EQ(TakeTip(), "");
            EXPECT_EQ(size_t(LogPage()->LogList()->Items().Size()), DeviceLists::MaxRunningLogLines);
        }
        Settle();
        longest = watch.LongestMilliseconds();
    }
    Settle();
    const std::string shown = MemoryFigures();
    std::printf(
        "the UI thread was held %lld ms at most while %zu lines were read twice; cutting them: %lld ms\n",
        static_cast<long long>(longest), DeviceLists::MaxRunningLogLines,
        static_cast<long long>(cutMilliseconds));
    EXPECT_LT(longest * 4, cutMilliseconds * 3);
    EXPECT_EQ(LogPage()->LogList()->Items()[9999].StdString(), line + "9999");

    WriteLog(recorder, log + "one more\n");
    Click(Page::Reload);
    EXPECT_EQ(TakeTip(), "The device's list held more than " +
                             std::to_string(DeviceLists::MaxRunningLogLines) +
                             " entries or an entry of more than 4096 bytes and was refused");
    EXPECT_EQ(size_t(LogPage()->LogList()->Items().Size()), DeviceLists::MaxRunningLogLines);

    mDialogs.Script({true, JString()});
    Click(Page::Delete);
    EXPECT_TRUE(Shown().empty());
    std::printf("memory before the reads: %s; with the lines shown: %s; after the deletion: %s\n",
                before.c_str(), shown.c_str(), MemoryFigures().c_str());
}

// The list holds the lines of the device shown while it stays online.
TEST_F(RunningLogPageTest, TheListEmptiesOffLineAndForAnotherDevice)
{
    Recorder& recorder = AddRecorder("A");
    AddRecorder("B");
    WriteLog(recorder, "one\ntwo\n");
    Click(Page::Reload);
    ASSERT_EQ(Shown().size(), 2u);
    // A state signal of the device shown, still online, keeps the lines.
    LogPage()->UpdateSetting(recorder.device.get());
    EXPECT_EQ(Shown().size(), 2u);
    mPage->DeviceTabs()->SelectDevice(1);
    EXPECT_TRUE(Shown().empty());
    mPage->DeviceTabs()->SelectDevice(0);
    EXPECT_TRUE(Shown().empty());
    Click(Page::Reload);
    ASSERT_EQ(Shown().size(), 2u);
    LogOut(recorder);
    Settle();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(LogPage()->ButtonAt(Page::Download)->Enabled());
    recorder.server.ClearRequests();
    EXPECT_TRUE(LogIn(recorder));
    Settle();
    EXPECT_TRUE(LogPage()->ButtonAt(Page::Reload)->Enabled());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(LogRequests(recorder).empty());
}

} // namespace
