/*
 * Checks that FileDialog keeps the UI loop ticking while a backend is busy with a dialog, that an
 * SDL quit turns an open dialog into a cancel, that each public call sends a request of its own
 * kind, and how the start and home folders are chosen. HeldDialog is set with
 * FileDialog::SetBackend and reset to null at the end of each test. ScriptedFileDialog gives back
 * scripted answers in order and records every request.
 */
#include <app/shell/FileDialog.h>

#include "support/OffscreenApplication.h"
#include "ScriptedFileDialog.h"
#include "support/UiLoop.h"

#include <corekit/JSignalSlot.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <condition_variable>
#include <cstdlib>
#include <unistd.h>

namespace {

// Blocks each dialog until the test lets it go or it is cancelled.
class HeldDialog final : public FileDialog::Backend
{
public:
    // Polls every 10 ms because the atomic cancel flag is never signalled through mChanged. It
    // answers Accepted with the request's title as the path, which is why the folder asked for by
    // title comes back as the result.
    FileDialog::Answer Run(const FileDialog::Request& request, const std::atomic<bool>& cancelled) override
    {
        std::unique_lock lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
        while (!mReleased && !cancelled)
            mChanged.wait_for(lock, std::chrono::milliseconds(10));
        // True only when the wait ended by cancel rather than by Release.
        mSawCancel = cancelled;
        return {true, request.Title};
    }

    void Release()
    {
        std::lock_guard lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

    bool WaitOpen()
    {
        std::unique_lock lock(mMutex);
        // Gives false if no dialog opened within the watchdog time, so the waiting thread's
        // assertion fails instead of hanging.
        return mChanged.wait_for(lock, UiLoop::WatchdogTime, [&] { return mOpen; });
    }

    bool SawCancel()
    {
        std::lock_guard lock(mMutex);
        return mSawCancel;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
    bool mReleased = false;
    bool mSawCancel = false;
};

class FileDialogTest : public testing::Test
{
protected:
    OffscreenApplication mApplication;
};

TEST_F(FileDialogTest, TheLoopKeepsTickingUntilTheAnswerComes)
{
    HeldDialog held;
    FileDialog::SetBackend(&held);
    // Queued calls only run while the loop ticks: the dialog is let go from
    // one of them.
    std::thread releaser([&] {
        ASSERT_TRUE(held.WaitOpen());
        // The release goes through the UI thread, so it can only happen if the loop ticks while
        // SelectFolder is still waiting.
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] { held.Release(); }));
    });
    const JString folder = FileDialog::SelectFolder("/srv/chosen", "/");
    releaser.join();
    FileDialog::SetBackend(nullptr);
    EXPECT_EQ(folder, "/srv/chosen");
    EXPECT_FALSE(held.SawCancel());
}

TEST_F(FileDialogTest, ASystemQuitClosesTheDialogAsACancel)
{
    HeldDialog held;
    FileDialog::SetBackend(&held);
    std::thread quitter([&] {
        ASSERT_TRUE(held.WaitOpen());
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // Run still answers Accepted with a path here. The refusal with an empty path expected below
    // shows that FileDialog drops what a cancelled backend gives back.
    const FileDialog::Answer answer =
        FileDialog::Show({FileDialog::Kind::OpenFile, "/never", "/", {}, {}, {}});
    quitter.join();
    FileDialog::SetBackend(nullptr);
    EXPECT_FALSE(answer.Accepted);
    EXPECT_TRUE(answer.Path.IsEmpty());
    EXPECT_TRUE(held.SawCancel());
}

TEST_F(FileDialogTest, EachCallAsksForItsKindOfDialog)
{
    ScriptedFileDialog script;
    script.Script({true, "/a"});
    script.Script({true, "/b/c.bin"});
    script.Script({true, "/d/Log.txt"});
    // A question's answer is read from its Accepted flag alone.
    script.Script({true, {}});
    script.Script({false, {}});
    EXPECT_EQ(FileDialog::SelectFolder("Folder", "/srv"), "/a");
    EXPECT_EQ(FileDialog::OpenFile("Open", "/srv", {{"Firmware", "*.bin"}}), "/b/c.bin");
    EXPECT_EQ(FileDialog::SaveFile("Save", "/srv/Log.txt", {{"Text", "*.txt"}}), "/d/Log.txt");
    EXPECT_TRUE(FileDialog::AskYesNo("Delete", "Sure?", FileDialog::Icon::Warning));
    EXPECT_FALSE(FileDialog::AskYesNo("Delete", "Sure?", FileDialog::Icon::Warning));
    // Nothing scripted: a cancel.
    EXPECT_EQ(FileDialog::SelectFolder("Folder", "/srv"), "");

    const std::vector<FileDialog::Request> requests = script.Requests();
    // Six requests, because the unscripted last call is recorded too.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].Type, FileDialog::Kind::SelectFolder);
    EXPECT_EQ(requests[0].Path, "/srv");
    EXPECT_EQ(requests[1].Type, FileDialog::Kind::OpenFile);
    ASSERT_EQ(requests[1].Filters.Size(), 1);
    EXPECT_EQ(requests[1].Filters[0].Patterns, "*.bin");
    EXPECT_EQ(requests[2].Type, FileDialog::Kind::SaveFile);
    EXPECT_EQ(requests[2].Path, "/srv/Log.txt");
    EXPECT_EQ(requests[3].Type, FileDialog::Kind::Question);
    EXPECT_EQ(requests[3].Text, "Sure?");
    EXPECT_EQ(requests[3].Symbol, FileDialog::Icon::Warning);
}

TEST(FileDialogFolders, TheStartFolderFallsBackToTheHome)
{
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(FileDialog::StartFolder("/srv/backups"), "/srv/backups");
    // An empty folder falls back to HOME.
    EXPECT_EQ(FileDialog::StartFolder(""), home.c_str());
    // Without HOME: the account's own home folder, as getent reads it.
    std::string entry;
    if (FILE* getent = popen(("getent passwd " + std::to_string(getuid())).c_str(), "r")) {
        char line[1024];
        if (fgets(line, sizeof line, getent))
            entry = line;
        pclose(getent);
    }
    std::vector<std::string> fields;
    // Splits the passwd line at each colon and the newline. For example,
    // "u:x:1000:1000::/home/u:/bin/sh\n" gives fields[5] "/home/u", the home field.
    for (size_t start = 0, end; start <= entry.size(); start = end + 1) {
        end = std::min(entry.find_first_of(":\n", start), entry.size());
        fields.push_back(entry.substr(start, end - start));
    }
    ASSERT_GE(fields.size(), 6u) << entry;
    // An account with an empty home field is expected to get the root folder.
    const std::string accountHome = fields[5].empty() ? "/" : fields[5];
    // Both an empty HOME and an unset HOME must fall back to the account's home.
    for (const char* value : std::initializer_list<const char*>{"", nullptr}) {
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(FileDialog::HomeFolder(), accountHome.c_str());
    }
    // Restores HOME for the tests that run after this one.
    setenv("HOME", home.c_str(), 1);
}

} // namespace
