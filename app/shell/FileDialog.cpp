/*
 * Runs a modal file or question dialog through a Backend (ZenityDialog unless one is set) on a
 * worker thread while the UI thread runs a nested event loop. It also counts how many such dialogs
 * are open. Show connects the worker's Finished signal to a waiter that records the finish and
 * posts Quit, which ends the nested loop. The answer is used only when the waiter saw the finish.
 * ShowingChanged emits true when the first dialog opens and false when the last one closes. The
 * other helpers fill in a Request and return one field of the answer.
 */
#include <app/shell/FileDialog.h>

#include <app/shell/ZenityDialog.h>

#include <corekit/JSignal.h>
#include <corekit/JThread.h>
#include <viewkit/JApplication.h>
#include <viewkit/JEvent.h>
#include <viewkit/JObject.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

FileDialog::Backend* gBackend = nullptr;
int gShown = 0;

// Counts a dialog as shown for as long as it lives.
class ShownDialog
{
public:
    ShownDialog()
    {
        // Nested dialogs emit nothing: only the changes from 0 to 1 and from 1 to 0 emit.
        if (gShown++ == 0)
            FileDialog::ShowingChanged()(true);
    }
    ~ShownDialog()
    {
        if (--gShown == 0)
            FileDialog::ShowingChanged()(false);
    }
    ShownDialog(const ShownDialog&) = delete;
    ShownDialog& operator=(const ShownDialog&) = delete;
};

// Runs one dialog on its own thread and says when it has an answer.
class DialogWorker final : public JThread
{
public:
    DialogWorker(FileDialog::Backend& backend, const FileDialog::Request& request)
        : mBackend(backend), mRequest(request)
    {
    }
    ~DialogWorker() override { Stop(); }

    void Stop()
    {
        // The flag asks the backend to give up, and Join then waits until Run has returned, so
        // mAnswer can be read after Stop.
        mCancelled = true;
        Join();
    }

    // Read after Stop.
    FileDialog::Answer mAnswer;
    JSignal<> Finished;

protected:
    void Run() override
    {
        mAnswer = mBackend.Run(mRequest, mCancelled);
        Finished();
    }

private:
    FileDialog::Backend& mBackend;
    const FileDialog::Request mRequest;
    std::atomic<bool> mCancelled = false;
};

// The target of the nested loop, which ends it once the answer is in.
class DialogWaiter final : public JObject
{
public:
    void OnFinished()
    {
        mFinished = true;
        // Quitting by a posted event lets the nested loop end from its own queue.
        JApplication::PostEvent(this, new JEvent(JEvent::Quit));
    }

    bool mFinished = false;
};

} // namespace

FileDialog::Answer FileDialog::Show(const Request& request)
{
    // Created on the first Show and reused afterwards.
    static ZenityDialog zenity;
    DialogWaiter waiter;
    DialogWorker worker(gBackend ? *gBackend : zenity, request);
    worker.Finished.Connect(&waiter, &DialogWaiter::OnFinished);
    // If the thread cannot start, an empty answer is returned, and neither the count nor the
    // signal changes.
    if (!worker.Start())
        return {};
    const ShownDialog shown;
    // Ends with the answer, or early on a system quit.
    JApplication::Exec(&waiter);
    // After an early end the backend is cancelled and waited for, and its answer is dropped
    // because mFinished stayed false.
    worker.Stop();
    return waiter.mFinished ? worker.mAnswer : Answer{};
}

JString FileDialog::SelectFolder(const JString& title, const JString& startFolder)
{
    return Show({Kind::SelectFolder, title, startFolder, {}, {}, Icon::Question}).Path;
}

JString FileDialog::OpenFile(const JString& title, const JString& startFolder, const JVector<Filter>& filters)
{
    return Show({Kind::OpenFile, title, startFolder, filters, {}, Icon::Question}).Path;
}

JString FileDialog::SaveFile(const JString& title, const JString& proposedPath,
                             const JVector<Filter>& filters)
{
    return Show({Kind::SaveFile, title, proposedPath, filters, {}, Icon::Question}).Path;
}

bool FileDialog::AskYesNo(const JString& title, const JString& text, Icon icon)
{
    return Show({Kind::Question, title, {}, {}, text, icon}).Accepted;
}

JString FileDialog::HomeFolder()
{
    // A non-empty HOME wins, then the password entry's home folder, then "/".
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed size; the buffer then falls back to 16384 bytes.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return "/";
}

JString FileDialog::StartFolder(const JString& folder)
{
    return folder.IsEmpty() ? HomeFolder() : folder;
}

void FileDialog::SetBackend(Backend* backend)
{
    gBackend = backend;
}

bool FileDialog::Showing()
{
    return gShown > 0;
}

JSignal<bool>& FileDialog::ShowingChanged()
{
    static JSignal<bool> changed;
    return changed;
}
