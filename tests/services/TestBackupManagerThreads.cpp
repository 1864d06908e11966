#include "BackupSession.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

class BackupManagerThreads : public BackupSession
{
};

TEST_F(BackupManagerThreads, PausedTransferWaitsAndResumingContinuesIt)
{
    AtFirstTransfer([this] { EXPECT_TRUE(mManager->TogglePause(mDevice.get())); });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_TRUE(PollUntil([&] { return Seen(AudioRequests().size(), 1); }));
    // The recorder sends the whole file at once; the paused transfer keeps
    // it unwritten, however long the pause (a grace to see nothing move).
    std::this_thread::sleep_for(500ms);
    auto task = TaskCopy();
    EXPECT_TRUE(task.Paused);
    EXPECT_EQ(task.Status, BackupDownloading);
    ASSERT_EQ(task.Files.size(), 1u);
    EXPECT_EQ(task.Files[0].Status, BackupFileDownloading);
    EXPECT_EQ(task.Files[0].Percent, 0);
    auto temporary = TemporaryFiles();
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(temporary[0]), 0u);
    EXPECT_EQ(AudioRequests().size(), 1u);
    ASSERT_TRUE(mManager->TogglePause(mDevice.get()));

    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_FALSE(TaskCopy().Paused);
    auto requests = AudioRequests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), requests.front()), 1u);
    EXPECT_EQ(Differences(), TypeTwoDifferences());
}

TEST_F(BackupManagerThreads, TransferBrokenDuringAPauseIsFetchedAgainAfterResuming)
{
    // The answer is held back, so that the transfer is still open when the
    // recorder drops it, as a long pause outlasting the time-outs would.
    AtFirstTransfer([this] {
        mRecorder.Delay("RecordFiles", 60s, 1);
        EXPECT_TRUE(mManager->TogglePause(mDevice.get()));
    });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_TRUE(PollUntil([&] { return AudioRequests().size() == 1 && TemporaryFiles().size() == 1; }));
    mRecorder.GoOffline();
    // The broken transfer leaves nothing behind, and the worker waits for the resume.
    ASSERT_TRUE(PollUntil([&] { return TemporaryFiles().empty(); }));
    EXPECT_EQ(TaskCopy().Status, BackupDownloading);
    ASSERT_TRUE(mRecorder.GoOnline());
    ASSERT_TRUE(mManager->TogglePause(mDevice.get()));

    ASSERT_EQ(WaitForEnd(), BackupFinished);
    auto requests = AudioRequests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), requests.front()), 2u);
    EXPECT_EQ(Differences(), TypeTwoDifferences());
}

TEST_F(BackupManagerThreads, ShutdownAbortsAStalledTransferAtOnce)
{
    // Started again however the test ends, for the next test.
    struct Restart
    {
        ~Restart() { BackupManager::Instance()->Restart(); }
    } const restart;
    AtFirstTransfer([this] { mRecorder.Stall("RecordFiles", 1); });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_TRUE(PollUntil([&] { return AudioRequests().size() == 1 && TemporaryFiles().size() == 1; }));

    auto shutdown = std::async(std::launch::async, [this] { mManager->Shutdown(); });
    // Well under the transfer's own stall limit of 30 s, which a shutdown
    // that did not abort the transfer would wait out.
    ASSERT_EQ(shutdown.wait_for(10s), std::future_status::ready);
    auto task = TaskCopy();
    EXPECT_FALSE(task.Running);
    EXPECT_EQ(task.Status, BackupFailed);
    ASSERT_EQ(task.Files.size(), 1u);
    EXPECT_EQ(task.Files[0].Status, BackupFileFailed);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_TRUE(StateFileText().empty());
    mManager->Shutdown();
}

} // namespace
