// The backup state file "LastBackupDate" of a device folder.
#include <app/services/BackupManager.h>

#include <app/device/MaxChannels.h>
#include <app/services/BackupFolder.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr const char* StateFileName = "/LastBackupDate";
// Added beside the two members that every reader of the file knows, and only
// while a recording is missing, so that older readers find what they expect.
constexpr const char* MissingKey = "MissingRecordings";

// The file's last modification as local time; empty when it cannot be read.
JString FileModifiedTimeText(const JString& path)
{
    struct stat info
    {
    };
    tm local{};
    if (stat(path.Data(), &info) != 0 || !localtime_r(&info.st_mtime, &local))
        return {};
    return JString::Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool ReadDate(const std::string& text, RecordDate& day)
{
    day = {};
    return std::sscanf(text.c_str(), "%d-%d-%d", &day.Year, &day.Month, &day.Day) >= 3;
}

nlohmann::json MissingList(const MissingRecordings& missing)
{
    nlohmann::json list = nlohmann::json::array();
    for (const MissingRecordings::Entry& entry : missing.Entries())
        list.push_back(
            {{"Channel", entry.Channel}, {"Runs", entry.Runs}, {"StartTime", entry.StartTime.StdString()}});
    return list;
}

// Entries that are not as written are left out: the recording is then asked
// for as if it had never been missing.
void ReadMissingList(const nlohmann::json& list, MissingRecordings& missing)
{
    if (!list.is_array())
        return;
    for (const auto& entry : list) {
        if (!entry.is_object())
            continue;
        auto channel = entry.find("Channel");
        auto runs = entry.find("Runs");
        auto start = entry.find("StartTime");
        if (channel == entry.end() || !channel->is_number_integer() || runs == entry.end() ||
            !runs->is_number_integer() || start == entry.end() || !start->is_string())
            continue;
        const int64_t channelNumber = channel->get<int64_t>();
        const int64_t runCount = runs->get<int64_t>();
        if (channelNumber < 1 || channelNumber > MaxChannels || runCount < 1)
            continue;
        (void)missing.Add(JString(start->get<std::string>()), int(channelNumber),
                          int(std::min<int64_t>(runCount, MissingRecordings::LostAfterRuns)));
    }
}

} // namespace

bool BackupManager::WriteBackupState(const JString& backupPath, const JString& deviceID,
                                     const RecordDate& day, const JString& backupTime,
                                     const MissingRecordings& missing)
{
    const JString folder = MakeDeviceBackupPath(backupPath, deviceID);
    if (folder.IsEmpty())
        return false;
    nlohmann::json state = {
        {"BackupTime", backupTime.StdString()},
        {"RecordDate", JString::Format("%04d-%02d-%02d", day.Year, day.Month, day.Day).StdString()}};
    if (!missing.Entries().empty())
        state[MissingKey] = MissingList(missing);
    return ReplaceFile(folder + StateFileName,
                       state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool BackupManager::ReadBackupState(const JString& backupPath, const JString& deviceID, RecordDate& day,
                                    JString* backupTime, MissingRecordings* missing) const
{
    const JString folder = MakeDeviceBackupPath(backupPath, deviceID);
    if (folder.IsEmpty())
        return false;
    const JString path = folder + StateFileName;
    JFile file(path);
    JVector<unsigned char> bytes;
    if (!file.Open(JFile::ReadOnly) || !file.ReadAll(bytes) || bytes.IsEmpty())
        return false;
    const std::string text(bytes.begin(), bytes.end());

    auto state = nlohmann::json::parse(text, nullptr, false);
    auto member = [&state](const char* key) { return state.contains(key) ? state[key] : nlohmann::json(""); };
    bool wellFormed =
        state.is_object() && member("RecordDate").is_string() && member("BackupTime").is_string();
    bool read;
    if (wellFormed) {
        // An empty time means no backup has completed yet.
        if (backupTime)
            *backupTime = JString(member("BackupTime").get<std::string>());
        if (missing && state.contains(MissingKey))
            ReadMissingList(state[MissingKey], *missing);
        read = ReadDate(member("RecordDate").get<std::string>(), day);
    } else {
        // An older state file holds nothing but the date, written when a
        // backup completed.
        if (backupTime)
            *backupTime = FileModifiedTimeText(path);
        read = ReadDate(text, day);
    }
    return read && day.Year >= 2000 && day.Month >= 1 && day.Month <= 12 && day.Day >= 1 && day.Day <= 31;
}
