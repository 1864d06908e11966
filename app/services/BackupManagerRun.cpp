// The worker side of BackupManager: one device's run, day by day, and the
// transfer of each audio file.
#include <app/services/BackupManager.h>

#include <app/device/RecordIndexParser.h>
#include <app/services/BackupFolder.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFileInfo.h>
#include <corekit/ReplaceFile.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The longest one audio request may take in all.
constexpr long AudioTimeoutSeconds = 3600;
// An audio transfer that moves less than one byte a second for this long has stalled.
constexpr long AudioLowSpeedSeconds = 30;

bool IsValidDay(const RecordDate& day)
{
    namespace chrono = std::chrono;
    // Rejects years outside 2000..2255 and dates absent from the calendar, such as 29 February in
    // a non-leap year; a bad state file or device answer then ends the run.
    return day.Year >= 2000 && day.Year <= 2255 &&
           chrono::year_month_day(chrono::year(day.Year), chrono::month(unsigned(day.Month)),
                                  chrono::day(unsigned(day.Day)))
               .ok();
}

int DayNumber(const RecordDate& day)
{
    // Since month and day are each below 100, a later day always yields a larger number, so days
    // compare as integers.
    return day.Year * 10000 + day.Month * 100 + day.Day;
}

// Goes through sys_days so that month and year ends roll over; the day passed in must already be
// valid.
RecordDate NextDay(const RecordDate& day)
{
    namespace chrono = std::chrono;
    chrono::year_month_day next{
        chrono::sys_days(chrono::year_month_day(chrono::year(day.Year), chrono::month(unsigned(day.Month)),
                                                chrono::day(unsigned(day.Day)))) +
        chrono::days(1)};
    return {int(next.year()), int(unsigned(next.month())), int(unsigned(next.day()))};
}

JString NowText()
{
    // Local wall-clock time, kept as the task's BackupTime text.
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return JString::Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// A record's start, "%d-%d-%d %d:%d:%d", as tm (years since 1900, months 0-11).
bool ReadStartTime(const JString& text, tm& start)
{
    start = {};
    // Fewer than six fields fail; a readable text is then shifted to tm's conventions.
    if (std::sscanf(text.Data(), "%d-%d-%d %d:%d:%d", &start.tm_year, &start.tm_mon, &start.tm_mday,
                    &start.tm_hour, &start.tm_min, &start.tm_sec) < 6)
        return false;
    start.tm_year -= 1900;
    start.tm_mon -= 1;
    return true;
}

bool HasContent(const JString& path)
{
    uint64_t size = JFileInfo(path.Data()).FileSize();
    // A missing or zero-length file counts as absent, so an empty leftover is fetched again.
    return size != INVALID_FILESIZE && size > 0;
}

} // namespace

bool BackupManager::BackupDevice(Device& device, DeviceBackupTask* task)
{
    if (!WaitIfPaused(task))
        return false;
    JString backupPath;
    JString previousTime;
    {
        std::lock_guard lock(mMutex);
        // Copied under the lock so the whole run uses one folder, even if the setting changes
        // meanwhile.
        backupPath = task->BackupPath;
        previousTime = task->BackupTime;
    }
    const JString& id = device.ID;
    const JString folder = MakeDeviceBackupPath(backupPath, id);
    if (folder.IsEmpty() || !JDirectory::Create(folder + "/RecordFiles", true))
        return false;

    RecordDate start;
    RecordDate latest;
    MissingRecordings missing;
    RecordDate completed;
    // With a saved state, the last completed day is scanned again; files already present are
    // skipped. Otherwise the run starts at the device's earliest day, and completed keeps its
    // constructed value.
    if (ReadBackupState(backupPath, id, start, nullptr, &missing) && IsValidDay(start)) {
        completed = start;
    } else {
        std::lock_guard lock(device.Mutex);
        if (!device.GetEarliestRecordDateImpl(start))
            return false;
    }
    {
        std::lock_guard lock(device.Mutex);
        if (!device.GetLatestRecordDateImpl(latest))
            return false;
    }
    if (!IsValidDay(start) || !IsValidDay(latest))
        return false;
    // A saved day later than the device's latest moves start back to latest, so one day is still
    // scanned.
    if (DayNumber(latest) < DayNumber(start))
        start = latest;

    // Lost recordings from before start are retried first; if that fails, the day loop does not
    // run.
    Outcome outcome =
        RetryLost(device, task, backupPath, start, missing) ? Outcome::Complete : Outcome::Failed;
    if (outcome == Outcome::Complete)
        outcome = BackupDays(device, task, backupPath, start, latest, missing, completed);
    {
        std::lock_guard lock(mMutex);
        task->LostFiles = missing.LostCount();
    }
    if (outcome != Outcome::Complete) {
        // The counts of the recordings found missing go to the next run; the
        // day stays where the last complete one left it.
        if (missing.Changed())
            (void)WriteBackupState(backupPath, id, completed, previousTime, missing);
        // Without a complete run, the task's backup time is left unchanged.
        return false;
    }

    missing.KeepOnlySeen();
    const JString now = NowText();
    // A complete run stores latest as the completed day and now as the backup time; if that write
    // fails, the run fails.
    if (!WriteBackupState(backupPath, id, latest, now, missing))
        return false;
    {
        std::lock_guard lock(mMutex);
        task->BackupTime = now;
        task->LostFiles = missing.LostCount();
    }
    // Emitted outside mMutex, as for every task change.
    TasksChanged();
    return true;
}

BackupManager::Outcome BackupManager::BackupDays(Device& device, DeviceBackupTask* task,
                                                 const JString& backupPath, RecordDate start,
                                                 const RecordDate& latest, MissingRecordings& missing,
                                                 RecordDate& completed)
{
    // Caches the month of days[] as year*100+month, so the device is asked once per month; 0
    // matches no valid day, so the first pass always fetches. days[] is indexed by day of the
    // month, 1..31.
    int fetchedMonth = 0;
    bool days[32] = {};
    // Until a day lacks a recording that may still come; the state then
    // stays at the day before, so that the next run comes back for it.
    bool complete = true;
    for (RecordDate day = start;;) {
        if (!WaitIfPaused(task))
            return Outcome::Failed;
        // Shows which day is being scanned before any request for it.
        SetTaskStatus(task, BackupScanning, &day);
        if (day.Year * 100 + day.Month != fetchedMonth) {
            std::lock_guard lock(device.Mutex);
            if (!device.GetRecordDaysImpl(day.Year, day.Month, days))
                return Outcome::Failed;
            fetchedMonth = day.Year * 100 + day.Month;
        }
        // Only days the device reports as having recordings are fetched.
        if (days[day.Day]) {
            const Outcome outcome = BackupDay(device, task, day, missing);
            if (outcome == Outcome::Failed)
                return Outcome::Failed;
            // Once false it stays false. Later days are still copied, but the saved state no
            // longer advances past the last complete day.
            complete = complete && outcome == Outcome::Complete;
        }
        if (complete) {
            JString previousTime;
            {
                std::lock_guard lock(mMutex);
                previousTime = task->BackupTime;
            }
            // Saved after each complete day, so an interrupted run resumes there. The backup time
            // is kept as it was.
            if (!WriteBackupState(backupPath, device.ID, day, previousTime, missing))
                return Outcome::Failed;
            completed = day;
        }
        RecordDate next = NextDay(day);
        // Stops after latest; when start equals latest, exactly one day is handled.
        if (DayNumber(latest) < DayNumber(next))
            break;
        day = next;
    }
    return complete ? Outcome::Complete : Outcome::Incomplete;
}

bool BackupManager::RetryLost(Device& device, DeviceBackupTask* task, const JString& backupPath,
                              const RecordDate& start, MissingRecordings& missing)
{
    // The same YYYY-MM-DD form as the date part of a start time.
    const JString firstDay = JString::Format("%04d-%02d-%02d", start.Year, start.Month, start.Day);
    for (const MissingRecordings::Entry& entry : missing.LostBefore(firstDay)) {
        if (!WaitIfPaused(task))
            return false;
        tm when{};
        // A start time that cannot be read is skipped, not failed.
        if (!ReadStartTime(entry.StartTime, when))
            continue;
        const RecordDate day{when.tm_year + 1900, when.tm_mon + 1, when.tm_mday};
        // The same layout BackupDay builds: RecordFiles/YYMM/DD/CHnn, with the year's last two
        // digits, so month 3 of a year ending in 24 gives 2403.
        const JString channelFolder = MakeDeviceBackupPath(backupPath, device.ID) +
                                      JString::Format("/RecordFiles/%02d%02d/%02d/CH%02d", day.Year % 100,
                                                      day.Month, day.Day, entry.Channel);
        // Only Failed stops the retry; a recording still missing leaves the run going.
        if (BackupRecording(device, task, channelFolder, entry.StartTime, entry.Channel, day, missing) ==
            Outcome::Failed)
            return false;
    }
    return true;
}

BackupManager::Outcome BackupManager::BackupDay(Device& device, DeviceBackupTask* task, const RecordDate& day,
                                                MissingRecordings& missing)
{
    const JString date = JString::Format("%04d-%02d-%02d", day.Year, day.Month, day.Day);
    QueryParam query;
    // The query covers the whole day, from 00:00:00 to 23:59:59.
    query.BeginTime = date + " 00:00:00";
    query.EndTime = date + " 23:59:59";
    const RecordQueryDateTime begin{day.Year, day.Month, day.Day, 0, 0, 0};
    const RecordQueryDateTime end{day.Year, day.Month, day.Day, 23, 59, 59};

    JString backupPath;
    {
        std::lock_guard lock(mMutex);
        backupPath = task->BackupPath;
    }
    const JString dayFolder =
        MakeDeviceBackupPath(backupPath, device.ID) +
        JString::Format("/RecordFiles/%02d%02d/%02d", day.Year % 100, day.Month, day.Day);
    // Created even when no channel has an index for the day.
    if (!JDirectory::Create(dayFolder, true))
        return Outcome::Failed;
    // The device's channel count, capped at MaxChannels.
    const int channels = std::min(device.ChannelsCopy(), MaxChannels);

    Outcome dayOutcome = Outcome::Complete;
    // One index body and one result for every channel, so that their storage is reused.
    std::string index;
    RecordData records;
    for (int channel = 1; channel <= channels; ++channel) {
        if (!WaitIfPaused(task))
            return Outcome::Failed;
        HttpRequest request;
        {
            // NOTE: a new login rewrites the address and token that the URLs carry.
            std::lock_guard lock(device.Mutex);
            // The URL and the parser count channels from 0, while folders and file names count
            // from 1.
            device.GetRecordIndexFileURL(day, channel - 1, request.Url);
        }
        index.clear();
        // The index body is capped at the parser's largest file.
        request.MaxBodyBytes = RecordIndexParser::MaxFileSize;
        request.OnBody = [&index](const char* data, size_t size) {
            index.append(data, size);
            return true;
        };
        auto response = mHttp.Send(request);
        if (!response)
            return Outcome::Failed;
        // No index for this channel means nothing to copy, and the day can still be complete.
        if (response->Status == 404)
            continue;
        if (response->Status != 200)
            return Outcome::Failed;
        records.Items.clear();
        if (!RecordIndexParser::Parse(index, channel - 1, query, begin, end, records))
            return Outcome::Failed;

        const JString channelFolder = dayFolder + JString::Format("/CH%02d", channel);
        Outcome channelOutcome = Outcome::Complete;
        for (const RecordItem& record : records.Items) {
            if (!WaitIfPaused(task))
                return Outcome::Failed;
            // Missed calls have no audio to fetch.
            if (record.Type == RecordItem::MissedCallType)
                continue;
            const Outcome outcome =
                BackupRecording(device, task, channelFolder, record.StartTime, channel, day, missing);
            if (outcome == Outcome::Failed)
                return Outcome::Failed;
            if (outcome == Outcome::Incomplete)
                channelOutcome = dayOutcome = Outcome::Incomplete;
        }
        // Only once every recording of the file is stored (or lost on the
        // device as well), so that the copy never lists a recording that may
        // still come. The file stays as the device serves it.
        if (channelOutcome == Outcome::Complete &&
            !ReplaceFile(dayFolder + JString::Format("/CH%02d.Index", channel), index))
            return Outcome::Failed;
    }
    // Complete only when every channel's recordings were stored or found lost.
    return dayOutcome;
}

BackupManager::Outcome BackupManager::BackupRecording(Device& device, DeviceBackupTask* task,
                                                      const JString& channelFolder, const JString& startTime,
                                                      int channel, const RecordDate& day,
                                                      MissingRecordings& missing)
{
    tm start{};
    if (!ReadStartTime(startTime, start))
        return Outcome::Failed;
    if (!JDirectory::Create(channelFolder, true))
        return Outcome::Failed;
    // Named YYMMDDhhmmss-CHnn.wav from the record's start time and the channel counted from 1.
    const JString localPath =
        channelFolder + JString::Format("/%02d%02d%02d%02d%02d%02d-CH%02d.wav", (start.tm_year + 1900) % 100,
                                        start.tm_mon + 1, start.tm_mday, start.tm_hour, start.tm_min,
                                        start.tm_sec, channel);
    // A file already present counts as stored, with no request and no file row.
    if (HasContent(localPath))
        return Outcome::Complete;
    JString url;
    {
        std::lock_guard lock(device.Mutex);
        device.GetRecordAudioFileURL(start, channel - 1, url);
    }
    // One file row is added for each recording actually fetched.
    const int file = AddFileTask(task, localPath);
    SetTaskStatus(task, BackupDownloading, &day);
    const Outcome outcome = DownloadAudioFile(url, localPath, task, file);
    // Stored or failed, the recording drops out of the missing counts. A 404 answer is counted by
    // NotFound, and once that reports it lost, it is shown as lost and counts as Complete so the
    // day can still advance.
    if (outcome != Outcome::Incomplete) {
        missing.Forget(startTime, channel);
        return outcome;
    }
    if (!missing.NotFound(startTime, channel))
        return Outcome::Incomplete;
    SetFileStatus(task, file, BackupFileLost, -1);
    return Outcome::Complete;
}

BackupManager::Outcome BackupManager::DownloadAudioFile(const JString& url, const JString& localPath,
                                                        DeviceBackupTask* task, int index)
{
    // Checked again so that a file already present is only marked done.
    if (HasContent(localPath)) {
        SetFileStatus(task, index, BackupFileDone, 100);
        return Outcome::Complete;
    }
    // Data goes to a .tmp file moved over the final name, so that name only ever holds a whole
    // file.
    const JString temporary = localPath + ".tmp";
    for (;;) {
        // Each attempt starts with a fresh flag, so only a pause during that attempt permits
        // another one.
        bool pausedDuring = false;
        const Outcome outcome = Transfer(url, temporary, task, index, pausedDuring);
        if (outcome == Outcome::Complete)
            break;
        (void)JFile::Remove(temporary.Data());
        // A transfer that broke while the user had paused it (its time-outs
        // ran out, the device closed the connection) starts again on resume.
        if (outcome == Outcome::Incomplete || !(pausedDuring || IsPaused(task)) || !WaitIfPaused(task)) {
            // Given up on a 404, a failure with no pause, or a shutdown while waiting to resume.
            SetFileStatus(task, index, BackupFileFailed, -1);
            return outcome;
        }
    }
    // A shutdown after the transfer still drops the file instead of storing it.
    if (!mRunning || !MoveFileOver(temporary, localPath)) {
        (void)JFile::Remove(temporary.Data());
        SetFileStatus(task, index, BackupFileFailed, -1);
        return Outcome::Failed;
    }
    SetFileStatus(task, index, BackupFileDone, 100);
    return Outcome::Complete;
}

BackupManager::Outcome BackupManager::Transfer(const JString& url, const JString& temporary,
                                               DeviceBackupTask* task, int index, bool& pausedDuring)
{
    (void)JFile::Remove(temporary.Data());
    JFile file(temporary);
    // Truncated so that a retry never appends to an earlier attempt's bytes.
    if (!file.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return Outcome::Failed;
    SetFileStatus(task, index, BackupFileDownloading, 0);

    // Set from the head and kept when Send returns no response, so a 404 seen in the head is still
    // recognised.
    long status = 0;
    uint64_t announced = 0;
    uint64_t written = 0;
    int percent = 0;
    bool complete = true;
    HttpRequest request;
    request.Url = url;
    request.TimeoutSeconds = AudioTimeoutSeconds;
    request.LowSpeedSeconds = AudioLowSpeedSeconds;
    request.OnHead = [&](const HttpResponse& head) {
        status = head.Status;
        // Any status but 200 rejects the body before anything is written.
        if (head.Status != 200)
            return false;
        std::string length = head.Header("Content-Length");
        auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), announced);
        // A missing or non-numeric Content-Length leaves announced at 0, meaning unknown: no size
        // row and no percentages.
        if (error != std::errc())
            announced = 0;
        if (announced > 0)
            SetFileSize(task, index, announced);
        return true;
    };
    request.OnBody = [&](const char* data, size_t size) {
        // NOTE: a pause holds the transfer here, inside the client call.
        if (!WaitIfPaused(task, &pausedDuring)) {
            complete = false;
            return false;
        }
        int count = file.Write(data, int(size));
        if (count > 0)
            written += uint64_t(count);
        // A short write counts the bytes that did go out but ends the transfer as failed.
        if (count != int(size)) {
            complete = false;
            return false;
        }
        if (announced > 0) {
            // 500 of 2000 bytes gives 25; min caps a body longer than announced at 100.
            int now = int(std::min<uint64_t>(written * 100 / announced, 100));
            if (now != percent) {
                percent = now;
                SetFileStatus(task, index, BackupFileDownloading, percent);
            }
        }
        return true;
    };
    auto response = mHttp.Send(request);
    file.Close();
    if (response)
        status = response->Status;
    if (status == 404)
        return Outcome::Incomplete;
    if (announced == 0 && written > 0)
        SetFileSize(task, index, written);
    const bool stored = response && response->Status == 200 && complete && written > 0 &&
                        (announced == 0 || written == announced);
    return stored ? Outcome::Complete : Outcome::Failed;
}
