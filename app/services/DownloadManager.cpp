/*
 * Runs one worker thread that takes task indices from a blocking queue in order and either
 * downloads a URL with libcurl or copies a local file, writing into LocalPath plus ".tmp" and
 * moving that over LocalPath only when the transfer is complete. Append stores a task under the
 * mutex and queues its index; Run marks it running through StartTask, performs it, then records
 * Finished or Failed. The libcurl callbacks share a Transfer record that points at the manager's
 * running flag, so clearing mRunning in Shutdown aborts a download in progress. Each change to the
 * task list is signalled through TasksChanged after the lock is released.
 */
#include "DownloadManager.h"

#include <app/device/CurlTransfer.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <charconv>
#include <string_view>
#include <strings.h>
#include <type_traits>

namespace {

constexpr long TotalTimeoutSeconds = 3600;
// A transfer that moves less than one byte a second for this long has stalled.
constexpr long LowSpeedTimeSeconds = 30;

// Compilation stops here if curl_off_t is not the same type as int64_t.
static_assert(std::is_same_v<curl_off_t, int64_t>);

// Shared by the three callbacks of one download through libcurl's user pointer; it lives on
// DownloadFile's stack for the length of curl_easy_perform.
struct Transfer
{
    DownloadManager* Manager;
    int Index;
    CURL* Curl;
    JFile* File;
    const std::atomic<bool>* Running;
    // Reset by each status line, so after a redirect only the final response's length counts; 0
    // means unknown.
    uint64_t ContentLength = 0;
    uint64_t Received = 0;
    int Percent = 0;
    bool Ok = true;
};

// Called once per header line. For "Content-Length: 2048\r\n" the name is matched without regard
// to case, the blanks are skipped and from_chars stops at the "\r", giving 2048; a value that does
// not parse leaves 0. Returning the full length tells libcurl the line was taken.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    static constexpr std::string_view name = "content-length:";
    if (line.starts_with("HTTP/")) {
        transfer->ContentLength = 0;
    } else if (line.size() > name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
        line.remove_prefix(name.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        uint64_t value = 0;
        auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        transfer->ContentLength = error == std::errc() ? value : 0;
    }
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer->Curl, CURLINFO_RESPONSE_CODE, &status);
    // Only the body of a 200 response is kept; any other ends the transfer.
    if (status != 200 || !*transfer->Running)
        return 0;
    // The size is reported once, on the first body chunk, and only when the header gave one.
    if (transfer->Received == 0 && transfer->ContentLength > 0)
        transfer->Manager->SetFileSize(transfer->Index, transfer->ContentLength);
    int written = transfer->File->Write(data, int(length));
    if (written > 0)
        transfer->Received += uint64_t(written);
    // A short write fails the task, and returning 0 makes libcurl stop with a write error.
    if (written != int(length)) {
        transfer->Ok = false;
        return 0;
    }
    if (transfer->ContentLength > 0) {
        // For example, 512 bytes of 2048 gives 25; the task is only signalled when the whole
        // percent changes.
        int percent = int(transfer->Received * 100 / transfer->ContentLength);
        if (percent != transfer->Percent) {
            transfer->Percent = percent;
            transfer->Manager->SetProgress(transfer->Index, percent);
        }
    }
    return length;
}

// A nonzero return makes libcurl abort the transfer once Shutdown has cleared the running flag.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return *static_cast<Transfer*>(user)->Running ? 0 : 1;
}

} // namespace

DownloadManager* DownloadManager::Instance()
{
    // Built on first call and destroyed at program exit, when the destructor calls Shutdown.
    static DownloadManager manager;
    return &manager;
}

DownloadManager::DownloadManager()
{
    // mRunning is set before Start so that Run's loop does not end at once, and cleared again if
    // the thread cannot start, so Shutdown then returns early.
    CurlTransfer::GlobalInit();
    mRunning = true;
    if (!Start())
        mRunning = false;
}

DownloadManager::~DownloadManager()
{
    Shutdown();
}

void DownloadManager::AddTask(const JString& url, const JString& path)
{
    DownloadTask task;
    task.LocalPath = path;
    task.Url = url;
    Append(std::move(task));
}

void DownloadManager::AddLocalTask(const JString& source, const JString& path)
{
    DownloadTask task;
    task.LocalPath = path;
    task.SourceFile = source;
    task.LocalCopy = true;
    Append(std::move(task));
}

void DownloadManager::Append(DownloadTask task)
{
    int index;
    {
        std::lock_guard lock(mMutex);
        // The index is the task's place in mTasks; the shown code only appends, so it stays valid
        // for the worker.
        index = int(mTasks.size());
        mTasks.push_back(std::move(task));
    }
    TasksChanged();
    mQueue.Push(index);
}

void DownloadManager::SetFileSize(int index, uint64_t size)
{
    {
        std::lock_guard lock(mMutex);
        if (index < 0 || size_t(index) >= mTasks.size() || mTasks[size_t(index)].FileSize == size)
            return;
        mTasks[size_t(index)].FileSize = size;
    }
    TasksChanged();
}

void DownloadManager::Shutdown()
{
    // exchange lets only the first call proceed; Quit wakes a waiting Pop so Run sees mRunning
    // false, and Join waits for the transfer in progress to end.
    if (!mRunning.exchange(false))
        return;
    mQueue.Quit();
    Join();
}

void DownloadManager::Restart()
{
    Shutdown();
    // The queue that Shutdown quit must be reopened before the new worker pops from it.
    mQueue.Reopen();
    mRunning = true;
    if (!Start())
        mRunning = false;
}

void DownloadManager::Run()
{
    while (mRunning) {
        int index;
        // A failed Pop, as after Quit, loops back to test mRunning.
        if (!mQueue.Pop(index))
            continue;
        bool copy;
        {
            std::lock_guard lock(mMutex);
            copy = mTasks[size_t(index)].LocalCopy;
        }
        // The transfer runs without the lock held, on a copy of the task taken by StartTask.
        bool done = copy ? CopyFile(index) : DownloadFile(index);
        {
            std::lock_guard lock(mMutex);
            DownloadTask& task = mTasks[size_t(index)];
            if (done) {
                task.Progress = 100;
                task.Status = DownloadFinished;
            } else {
                task.Status = DownloadFailed;
            }
        }
        TasksChanged();
    }
}

DownloadTask DownloadManager::StartTask(int index)
{
    DownloadTask copy;
    {
        std::lock_guard lock(mMutex);
        mTasks[size_t(index)].Status = DownloadRunning;
        copy = mTasks[size_t(index)];
    }
    TasksChanged();
    return copy;
}

void DownloadManager::SetProgress(int index, int percent, ProgressSignal when)
{
    {
        std::lock_guard lock(mMutex);
        int& progress = mTasks[size_t(index)].Progress;
        // Always signals even for an unchanged value; CopyFile uses it after every block.
        if (progress == percent && when == ProgressSignal::OnChange)
            return;
        progress = percent;
    }
    TasksChanged();
}

bool DownloadManager::Replace(const JString& temp, const JString& target)
{
    // NOTE: rename alone replaces the target atomically; removing it first
    // would lose the old file when the rename then fails.
    return MoveFileOver(temp, target);
}

bool DownloadManager::DownloadFile(int index)
{
    DownloadTask task = StartTask(index);
    JString temp = task.LocalPath;
    temp += ".tmp";
    // A leftover ".tmp" from an earlier run is removed before the file is opened for writing.
    JFile::Remove(temp.Data());
    JFile file(temp);
    if (!file.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return false;
    CURL* curl = curl_easy_init();
    if (!curl) {
        file.Close();
        JFile::Remove(temp.Data());
        return false;
    }
    Transfer transfer{this, index, curl, &file, &mRunning};
    const CurlTransfer setUp{.TimeoutSeconds = TotalTimeoutSeconds,
                             .LowSpeedSeconds = LowSpeedTimeSeconds,
                             .OnHeader = OnHeader,
                             .OnBody = OnBody,
                             .OnProgress = OnProgress,
                             .User = &transfer};
    setUp.SetUp(curl, task.Url);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    file.Close();
    // Without a Content-Length the bytes received become the shown size.
    if (transfer.ContentLength == 0 && transfer.Received > 0)
        SetFileSize(index, transfer.Received);
    // With Content-Length 2048 and only 2000 bytes received the download is incomplete and its
    // temporary file is removed.
    bool complete = result == CURLE_OK && status == 200 && transfer.Ok && transfer.Received > 0 &&
                    (transfer.ContentLength == 0 || transfer.Received == transfer.ContentLength);
    // A transfer that ended while Shutdown ran is not kept, even if all bytes arrived.
    if (complete && mRunning)
        return Replace(temp, task.LocalPath);
    JFile::Remove(temp.Data());
    return false;
}

bool DownloadManager::CopyFile(int index)
{
    DownloadTask task = StartTask(index);
    JString temp = task.LocalPath;
    temp += ".tmp";
    JFile::Remove(temp.Data());
    JFile source(task.SourceFile);
    JFile target(temp);
    if (!source.Open(JFile::ReadOnly))
        return false;
    if (!target.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return false;
    // A source whose size is 0 or cannot be read as positive ends as failed, since the final test
    // needs copied to be above 0 and equal to size.
    int64_t size = source.Size();
    if (size > 0)
        SetFileSize(index, uint64_t(size));
    std::vector<char> block(CopyBlockSize);
    int64_t copied = 0;
    for (;;) {
        // Once stopped, -1 ends the loop and the copy fails at the size test.
        int read = mRunning ? source.Read(block.data(), CopyBlockSize) : -1;
        if (read <= 0)
            break;
        if (target.Write(block.data(), read) < read) {
            target.Close();
            JFile::Remove(temp.Data());
            return false;
        }
        copied += read;
        // For a 200000-byte source the first 65536-byte block gives 32 percent.
        SetProgress(index, size > 0 ? int(copied * 100 / size) : 0, ProgressSignal::Always);
    }
    source.Close();
    target.Close();
    if (mRunning && copied > 0 && copied == size)
        return Replace(temp, task.LocalPath);
    JFile::Remove(temp.Data());
    return false;
}
