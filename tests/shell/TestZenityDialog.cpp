/*
 * Runs ZenityDialog against a shell script named zenity placed first on PATH. Each test can then
 * read the exact argument list the dialog passes, and sets the output, exit status and run time
 * the dialog gets back. SetUp writes the script and prepends its folder to PATH, and TearDown puts
 * PATH back. The helper Run gives each call a cancel flag that is never set. The tests cover
 * building arguments, reading the answer, a missing executable and cancelling while the dialog is
 * shown.
 */
#include <app/shell/ZenityDialog.h>

#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// A stand-in "zenity" first on the PATH: it writes its arguments, one a
// line, and its process id beside itself, then prints what "answer" holds,
// sleeps what "sleep" holds and exits with what "status" holds.
class ZenityStub : public testing::Test
{
protected:
    void SetUp() override
    {
        mOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The script changes to its own folder so that pid, arguments, answer, sleep and status
        // are all read and written beside it. It prints one argument per line, which Arguments
        // splits on. exec makes sleep take over the shell's process id, so the pid file names the
        // process that a cancel must end.
        WriteText(mFolder + "/zenity", "#!/bin/sh\n"
                                       "cd \"$(dirname \"$0\")\"\n"
                                       "echo $$ > pid\n"
                                       "printf '%s\\n' \"$@\" > arguments\n"
                                       "cat answer 2>/dev/null\n"
                                       "[ -f sleep ] && exec sleep \"$(cat sleep)\"\n"
                                       "exit \"$(cat status 2>/dev/null || echo 0)\"\n");
        // Without the execute bit, the lookup on PATH cannot run the script as zenity.
        chmod((mFolder + "/zenity").c_str(), 0755);
        // Prepending the folder makes the script shadow any real zenity on the machine.
        setenv("PATH", (mFolder + ":" + mOldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", mOldPath.c_str(), 1); }

    FileDialog::Answer Run(const FileDialog::Request& request)
    {
        std::atomic<bool> cancelled = false;
        // The flag stays false, so only the script's own exit ends the call.
        return ZenityDialog().Run(request, cancelled);
    }

    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadText(mFolder + "/arguments"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // Each test has its own folder, named after it, so no test reads another's pid, arguments,
    // answer or status files.
    std::string mFolder = MakeTestFolder(std::string("zenity stub/") +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string mOldPath;
};

TEST_F(ZenityStub, EachDialogGetsItsArgumentsAsTheyAre)
{
    struct Case
    {
        FileDialog::Request request;
        std::vector<std::string> arguments;
    };
    const std::string odd = "$(touch pwned) `touch pwned`; | > * \"'";
    // As the expected lists show, a folder gets a trailing slash ("/srv/backups/"), but "/" stays
    // "/". A "|" in a filter name is dropped, so "All | files" becomes "All  files", because " | "
    // separates name from pattern. A save path is passed unchanged with --save and
    // --confirm-overwrite. A question gets --no-markup, so "<b>" stays literal, and the Warning
    // icon becomes dialog-warning.
    const Case cases[] = {
        {{FileDialog::Kind::SelectFolder,
          "Pick a folder",
          "/srv/backups",
          {},
          {},
          FileDialog::Icon::Question},
         {"--file-selection", "--directory", "--filename=/srv/backups/", "--title=Pick a folder"}},
        {{FileDialog::Kind::SelectFolder, odd, "/", {}, {}, FileDialog::Icon::Question},
         {"--file-selection", "--directory", "--filename=/", "--title=" + odd}},
        {{FileDialog::Kind::OpenFile,
          "Firmware",
          "/home/op",
          {{"Firmware files", "*.bin"}, {"All | files", "*"}},
          {},
          FileDialog::Icon::Question},
         {"--file-selection", "--filename=/home/op/", "--file-filter=Firmware files | *.bin",
          "--file-filter=All  files | *", "--title=Firmware"}},
        {{FileDialog::Kind::SaveFile,
          "Save log",
          "/home/op/Log.txt",
          {{"Text files", "*.txt *.log"}},
          {},
          FileDialog::Icon::Question},
         {"--file-selection", "--save", "--confirm-overwrite", "--filename=/home/op/Log.txt",
          "--file-filter=Text files | *.txt *.log", "--title=Save log"}},
        {{FileDialog::Kind::Question, "Delete", {}, {}, "Clear the <b>log</b>?", FileDialog::Icon::Warning},
         {"--question", "--no-markup", "--text=Clear the <b>log</b>?", "--icon-name=dialog-warning",
          "--title=Delete"}},
    };
    for (const Case& c : cases) {
        (void)Run(c.request);
        EXPECT_EQ(Arguments(), c.arguments);
    }
    // The shell syntax in the title must arrive as one literal argument, and no file named pwned
    // may appear.
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/pwned"));
}

TEST_F(ZenityStub, TheAnswerComesFromTheOutputAndTheExitStatus)
{
    struct Case
    {
        FileDialog::Kind kind;
        std::string output;
        int status;
        bool accepted;
        std::string path;
    };
    // A selection is accepted only with exit status 0 and some output, and the trailing newline is
    // stripped. A question depends on the status alone.
    const Case cases[] = {
        {FileDialog::Kind::SelectFolder, "/srv/back ups\n", 0, true, "/srv/back ups"},
        {FileDialog::Kind::OpenFile, "/srv/\xE5\xBD\x95\xE9\x9F\xB3.bin\n", 0, true,
         "/srv/\xE5\xBD\x95\xE9\x9F\xB3.bin"},
        {FileDialog::Kind::SaveFile, "/srv/Log.txt\n", 0, true, "/srv/Log.txt"},
        // Cancel, a failure and no output are all a cancel.
        {FileDialog::Kind::SelectFolder, "", 1, false, ""},
        {FileDialog::Kind::SelectFolder, "/srv\n", 5, false, ""},
        {FileDialog::Kind::SelectFolder, "", 0, false, ""},
        {FileDialog::Kind::Question, "", 0, true, ""},
        {FileDialog::Kind::Question, "", 1, false, ""},
    };
    for (const Case& c : cases) {
        // Both files are rewritten for each case, so no earlier case's answer or status carries
        // over.
        WriteText(mFolder + "/answer", c.output);
        WriteText(mFolder + "/status", std::to_string(c.status));
        FileDialog::Request request;
        request.Type = c.kind;
        const FileDialog::Answer answer = Run(request);
        EXPECT_EQ(answer.Accepted, c.accepted) << c.output << c.status;
        EXPECT_EQ(answer.Path.StdString(), c.path) << c.output << c.status;
    }
}

TEST_F(ZenityStub, WithoutZenityEveryDialogIsACancel)
{
    // PATH names only an empty folder, so no zenity can be found.
    setenv("PATH", MakeTestFolder("empty").c_str(), 1);
    for (auto kind : {FileDialog::Kind::SelectFolder, FileDialog::Kind::Question}) {
        FileDialog::Request request;
        request.Type = kind;
        const FileDialog::Answer answer = Run(request);
        EXPECT_FALSE(answer.Accepted);
        EXPECT_TRUE(answer.Path.IsEmpty());
    }
}

TEST_F(ZenityStub, ACancelledWaitEndsTheDialog)
{
    // The script prints this answer before it sleeps, yet the cancelled call must still report a
    // cancel.
    WriteText(mFolder + "/answer", "/too/late\n");
    WriteText(mFolder + "/sleep", "600");
    std::atomic<bool> cancelled = false;
    std::thread canceller([&] {
        // Once the stand-in runs.
        for (int i = 0; i < 600 && ReadText(mFolder + "/pid").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelled = true;
    });
    FileDialog::Request request;
    const FileDialog::Answer answer = ZenityDialog().Run(request, cancelled);
    canceller.join();
    EXPECT_FALSE(answer.Accepted);
    EXPECT_TRUE(answer.Path.IsEmpty());
    // The stand-in is gone, not left behind.
    const pid_t pid = std::stoi(ReadText(mFolder + "/pid"));
    // Signal 0 only tests whether the process exists. It fails once the process has ended and been
    // reaped.
    EXPECT_NE(kill(pid, 0), 0);
}

} // namespace
