#include "ServicePeers.h"

#include <app/services/DownloadManager.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/ShortTimeouts.h"
#include "support/SyscallTrace.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"
#include "support/UnansweredPort.h"

#include <corekit/JFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>

namespace {

std::string WriteRandomFile(const std::string& path, size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Sha256(const std::string& path)
{
    return RunCommand("sha256sum < " + path).substr(0, 64);
}

bool Exists(const std::string& path)
{
    return JFile::Exists(path.c_str());
}

} // namespace

class DownloadManagerTest : public testing::Test
{
protected:
    // Tasks stay in the one manager for the process: each test counts its
    // own from the first it adds.
    void SetUp() override
    {
        mManager->Lock();
        mFirst = mManager->TaskCount();
        mManager->Unlock();
        mConnection = mManager->TasksChanged.Connect([this] { OnTasksChanged(); }, DirectConnection);
    }
    void TearDown() override { mManager->TasksChanged.Disconnect(mConnection); }

    // Every emission logs this test's statuses and its first task's progress.
    void OnTasksChanged()
    {
        mManager->Lock();
        std::vector<int> state;
        for (int i = mFirst; i < mManager->TaskCount(); ++i)
            state.push_back(mManager->TaskAt(i)->Status);
        if (mManager->TaskCount() > mFirst)
            mProgress.Add(mManager->TaskAt(mFirst)->Progress);
        mManager->Unlock();
        mStates.Add(state);
    }

    bool WaitForStatus(int index, int status, int seconds = 60)
    {
        return mStates.WaitFor(
            [&](const std::vector<std::vector<int>>& states) {
                return !states.empty() && int(states.back().size()) > index &&
                       states.back()[size_t(index)] == status;
            },
            seconds);
    }

    // Each target holds "old" before its task runs.
    void WriteOldTargets(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
            WriteText(mFolder + name, "old");
    }
    // A failed task leaves its target as it was, and no temporary file.
    void ExpectOldTargets(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names) {
            EXPECT_EQ(ReadText(mFolder + name), "old") << name;
            EXPECT_FALSE(Exists(mFolder + name + ".tmp")) << name;
        }
    }

    // Each kind of task (a download with or without a length, a copy) on a
    // disk that the fault spoils from now on: the task fails, and the file
    // it was to replace stays as it was.
    void FailEveryKindOfTask(const std::function<bool()>& fault)
    {
        std::string served = MakeTestFolder("served");
        WriteRandomFile(served + "/a.wav", 70000);
        // Started before the fault, which their processes do not inherit.
        FolderHttpServer server(served);
        ASSERT_FALSE(server.BaseUrl().empty());
        AudioHttpPeer peer;
        ASSERT_TRUE(peer.IsUp());
        WriteOldTargets({"/download.wav", "/unsized.wav", "/copy.wav"});
        ASSERT_TRUE(fault());
        mManager->AddTask(JString((server.BaseUrl() + "a.wav").c_str()),
                          JString((mFolder + "/download.wav").c_str()));
        mManager->AddTask(JString(peer.Url("/unsized/70000").c_str()),
                          JString((mFolder + "/unsized.wav").c_str()));
        mManager->AddLocalTask(JString((served + "/a.wav").c_str()),
                               JString((mFolder + "/copy.wav").c_str()));
        ASSERT_TRUE(WaitForStatus(2, DownloadFailed));
        EXPECT_EQ(Task(0).Status, DownloadFailed);
        EXPECT_EQ(Task(1).Status, DownloadFailed);
        ExpectOldTargets({"/download.wav", "/unsized.wav", "/copy.wav"});
    }

    DownloadTask Task(int index)
    {
        mManager->Lock();
        DownloadTask task = *mManager->TaskAt(mFirst + index);
        mManager->Unlock();
        return task;
    }

    DownloadManager* mManager = DownloadManager::Instance();
    int mFirst = 0;
    JSignal<>::Connection mConnection;
    SignalLog<std::vector<int>> mStates;
    SignalLog<int> mProgress;
    std::string mFolder = MakeTestFolder("downloads");
};

TEST_F(DownloadManagerTest, DownloadsOneAfterTheOtherAndEqualTheSource)
{
    std::string served = MakeTestFolder("served");
    WriteRandomFile(served + "/a.wav", 300000);
    WriteRandomFile(served + "/b.wav", 70000);
    FolderHttpServer server(served);
    ASSERT_FALSE(server.BaseUrl().empty());
    // An existing target is replaced by the complete download.
    std::ofstream(mFolder + "/a.wav") << "old";
    mManager->AddTask(JString((server.BaseUrl() + "a.wav").c_str()), JString((mFolder + "/a.wav").c_str()));
    mManager->AddTask(JString((server.BaseUrl() + "b.wav").c_str()), JString((mFolder + "/b.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(1, DownloadFinished));
    for (auto& state : mStates.Values()) {
        if (state.size() == 2 && state[0] == DownloadRunning) {
            EXPECT_EQ(state[1], DownloadQueued);
        }
    }
    for (const char* name : {"/a.wav", "/b.wav"}) {
        EXPECT_EQ(Sha256(mFolder + name), Sha256(served + name)) << name;
        EXPECT_FALSE(Exists(mFolder + name + ".tmp"));
    }
    DownloadTask task = Task(0);
    EXPECT_EQ(task.FileSize, 300000u);
    EXPECT_EQ(task.Progress, 100);
    // Linux paths keep their "/".
    EXPECT_EQ(task.LocalPath.StdString(), mFolder + "/a.wav");
}

TEST_F(DownloadManagerTest, DownloadsAndCopiesAreSyncedBeforeTheyReplaceTheTarget)
{
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        EXPECT_TRUE(trace.ReplacedDurably("/a.wav"));
        EXPECT_TRUE(trace.ReplacedDurably("/copy.wav"));
        return;
    }
    std::string served = MakeTestFolder("served");
    WriteRandomFile(served + "/a.wav", 70000);
    FolderHttpServer server(served);
    ASSERT_FALSE(server.BaseUrl().empty());
    mManager->AddTask(JString((server.BaseUrl() + "a.wav").c_str()), JString((mFolder + "/a.wav").c_str()));
    mManager->AddLocalTask(JString((served + "/a.wav").c_str()), JString((mFolder + "/copy.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(1, DownloadFinished));
}

// A disk that fills up cuts the file short: the task fails and the file it
// was to replace stays as it was.
TEST_F(DownloadManagerTest, ADiskThatFillsUpFailsTheTaskAndKeepsTheOldFile)
{
    if (RanInChild())
        return;
    // One byte short of each file: its last write is cut short, and no
    // write after it fails outright.
    FailEveryKindOfTask([] { return LimitFileSizes(70000 - 1); });
}

// A disk that loses the write says so when the file is synced: the task
// fails and the file it was to replace stays as it was.
TEST_F(DownloadManagerTest, ADiskThatLosesTheWriteFailsTheTaskAndKeepsTheOldFile)
{
    if (RanInChild(FailingSyncs()))
        return;
    FailEveryKindOfTask([] { return FailSyncsOf(""); });
}

// A source that shrinks while it is copied fails the copy, and the file it
// was to replace stays as it was.
TEST_F(DownloadManagerTest, ACopyWhoseSourceShrinksMeanwhileFails)
{
    const std::string source = WriteRandomFile(mFolder + "/source.wav", 200 * 1024);
    WriteOldTargets({"/copy.wav"});
    // Once the first block is copied: the worker reports every block.
    std::atomic<bool> cut = false;
    const auto shrink = mManager->TasksChanged.Connect(
        [&] {
            mManager->Lock();
            const int progress = mManager->TaskCount() > mFirst ? mManager->TaskAt(mFirst)->Progress : 0;
            mManager->Unlock();
            if (progress > 0 && progress < 100 && !cut.exchange(true))
                std::filesystem::resize_file(source, 1000);
        },
        DirectConnection);
    mManager->AddLocalTask(JString(source.c_str()), JString((mFolder + "/copy.wav").c_str()));
    const bool failed = WaitForStatus(0, DownloadFailed);
    mManager->TasksChanged.Disconnect(shrink);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(cut);
    ExpectOldTargets({"/copy.wav"});
}

// A server that never takes the connection, and one that stops sending
// after the first bytes, each fail their download by their own limit (the
// connect time-out, the stall limit), long before the hour a download may
// take; the files they were to replace stay as they were.
TEST_F(DownloadManagerTest, APeerThatNeverAnswersOrStallsFailsTheDownload)
{
    const ShortTimeouts shortTimeouts;
    const UnansweredPort unanswered;
    ASSERT_NE(unanswered.Port(), 0);
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    WriteOldTargets({"/never.wav", "/stalled.wav"});
    mManager->AddTask(JString(unanswered.Url("/a.wav").c_str()), JString((mFolder + "/never.wav").c_str()));
    mManager->AddTask(JString(peer.Url("/stalled").c_str()), JString((mFolder + "/stalled.wav").c_str()));
    // Within the shortened limits, with room for a loaded machine.
    ASSERT_TRUE(WaitForStatus(1, DownloadFailed, 30));
    EXPECT_EQ(Task(0).Status, DownloadFailed);
    ExpectOldTargets({"/never.wav", "/stalled.wav"});
}

TEST_F(DownloadManagerTest, FailuresLeaveNoFile)
{
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    // A port that was free a moment ago: nothing listens there.
    std::string port = RunCommand("python3 -c \"import socket; s = socket.socket(); s.bind(('127.0.0.1', "
                                  "0)); print(s.getsockname()[1])\"");
    std::string closedUrl = "http://127.0.0.1:" + port.substr(0, port.find('\n')) + "/none";
    std::vector<std::string> urls = {peer.Url("/missing"), peer.Url("/short"), closedUrl};
    for (size_t i = 0; i < urls.size(); ++i)
        mManager->AddTask(JString(urls[i].c_str()), JString((mFolder + "/" + std::to_string(i)).c_str()));
    ASSERT_TRUE(WaitForStatus(int(urls.size()) - 1, DownloadFailed));
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(Task(int(i)).Status, DownloadFailed) << urls[i];
        EXPECT_FALSE(Exists(mFolder + "/" + std::to_string(i))) << urls[i];
        EXPECT_FALSE(Exists(mFolder + "/" + std::to_string(i) + ".tmp")) << urls[i];
    }
}

// A target that cannot be written fails its task, download or copy, and
// stays as it was: a folder in its place, or a file where its folder should
// be, stops root as well.
TEST_F(DownloadManagerTest, ATargetThatCannotBeWrittenFailsAndStaysAsItWas)
{
    std::string served = MakeTestFolder("served");
    WriteRandomFile(served + "/a.wav", 70000);
    FolderHttpServer server(served);
    ASSERT_FALSE(server.BaseUrl().empty());
    std::filesystem::create_directories(mFolder + "/folder.wav/inside");
    std::ofstream(mFolder + "/file") << "a file";
    const std::string targets[] = {mFolder + "/folder.wav", mFolder + "/file/a.wav"};
    for (const std::string& target : targets) {
        mManager->AddTask(JString((server.BaseUrl() + "a.wav").c_str()), JString(target.c_str()));
        mManager->AddLocalTask(JString((served + "/a.wav").c_str()), JString(target.c_str()));
    }
    ASSERT_TRUE(WaitForStatus(3, DownloadFailed));
    for (int task = 0; task < 4; ++task)
        EXPECT_EQ(Task(task).Status, DownloadFailed) << task;
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/folder.wav/inside"));
    EXPECT_FALSE(Exists(mFolder + "/folder.wav.tmp"));
    std::ifstream file(mFolder + "/file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "a file");
}

TEST_F(DownloadManagerTest, ResponseWithoutLengthTakesItsSizeFromTheBody)
{
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    mManager->AddTask(JString(peer.Url("/nolength").c_str()), JString((mFolder + "/n.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(0, DownloadFinished));
    EXPECT_EQ(Task(0).FileSize, 400u);
}

TEST_F(DownloadManagerTest, LocalCopyReportsEveryBlock)
{
    std::string source = WriteRandomFile(mFolder + "/source.wav", 200 * 1024);
    mManager->AddLocalTask(JString(source.c_str()), JString((mFolder + "/copy.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(0, DownloadFinished));
    std::vector<int> progress = mProgress.Values();
    for (int block : {32, 64, 96})
        EXPECT_EQ(std::count(progress.begin(), progress.end(), block), 1) << block;
    EXPECT_EQ(Sha256(mFolder + "/copy.wav"), Sha256(source));
}

TEST_F(DownloadManagerTest, CopyOfEmptyOrMissingSourceFails)
{
    std::ofstream(mFolder + "/empty.wav").close();
    mManager->AddLocalTask(JString((mFolder + "/empty.wav").c_str()), JString((mFolder + "/e.wav").c_str()));
    mManager->AddLocalTask(JString((mFolder + "/none.wav").c_str()), JString((mFolder + "/m.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(1, DownloadFailed));
    EXPECT_EQ(Task(0).Status, DownloadFailed);
    for (const char* name : {"/e.wav", "/e.wav.tmp", "/m.wav", "/m.wav.tmp"})
        EXPECT_FALSE(Exists(mFolder + name)) << name;
}

// Last: the manager stays shut down for the rest of the process.
TEST_F(DownloadManagerTest, ShutdownAbortsATransferInProgress)
{
    // Started again however the test ends, for the next test.
    struct Restart
    {
        ~Restart() { DownloadManager::Instance()->Restart(); }
    } const restart;
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    mManager->AddTask(JString(peer.Url("/stall").c_str()), JString((mFolder + "/s.wav").c_str()));
    ASSERT_TRUE(WaitForStatus(0, DownloadRunning));
    auto shutdown = std::async(std::launch::async, [&] { mManager->Shutdown(); });
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(Task(0).Status, DownloadFailed);
    EXPECT_FALSE(Exists(mFolder + "/s.wav"));
    EXPECT_FALSE(Exists(mFolder + "/s.wav.tmp"));
}
