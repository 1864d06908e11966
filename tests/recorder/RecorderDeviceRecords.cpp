// The record operations of the recorder: the calendar and record dates from
// the folders under RecordFiles/, the index and audio files themselves, the
// latest record, note edits and deletions applied to the index files.
#include "RecorderDevice.h"

#include "RecorderErrors.h"
#include "RecorderIndexFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Request paths for RecordFile begin with this prefix. What follows it is a path inside the
// fixture's RecordFiles folder.
constexpr std::string_view RecordFilesPrefix = "/Device/RecordFiles/";

// The two-digit (or four-digit) number that names a record folder, or -1.
int FolderNumber(const std::string& name, size_t digits)
{
    int value = -1;
    // The name must be exactly digits characters long and all of them must be parsed, so a
    // one-digit day folder or "12a" gives -1.
    if (name.size() != digits ||
        std::from_chars(name.data(), name.data() + name.size(), value).ptr != name.data() + name.size())
        return -1;
    return value;
}

// The recorded days as yymmdd numbers, ascending.
std::vector<int> RecordedDays(const std::string& folder)
{
    std::vector<int> days;
    std::error_code error;
    // Folder errors are ignored: a missing RecordFiles folder yields no days.
    for (auto& month : fs::directory_iterator(fs::path(folder) / "RecordFiles", error)) {
        int yymm = FolderNumber(month.path().filename().string(), 4);
        if (yymm < 0 || !month.is_directory())
            continue;
        for (auto& day : fs::directory_iterator(month.path(), error)) {
            int dd = FolderNumber(day.path().filename().string(), 2);
            // Day folders outside 1 to 31 and plain files are skipped. A month folder only needs
            // four digits.
            if (dd >= 1 && dd <= 31 && day.is_directory())
                days.push_back(yymm * 100 + dd);
        }
    }
    // Ascending order lets callers take front() as the earliest day and back() as the latest.
    std::sort(days.begin(), days.end());
    return days;
}

RecorderReply DateReply(int yymmdd)
{
    // Splits yymmdd into its day, month and two-digit year, adding 2000 to the year.
    return RecorderReply::Json(
        json{{"Day", yymmdd % 100}, {"Month", yymmdd / 100 % 100}, {"Year", 2000 + yymmdd / 10000}}.dump());
}

// "%04d-%02d-%02d" into year, month and day.
bool ReadDate(const json& text, int& year, int& month, int& day)
{
    // Month must be 1 to 12 and day 1 to 31, not checked against the month's length. sscanf
    // ignores text after the day.
    return text.is_string() &&
           std::sscanf(text.get<std::string>().c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3 &&
           month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool IsChannel(const json& value)
{
    // Only an integer from 1 to MaximumChannels is a channel; 0, floats and strings are not.
    return value.is_number_integer() && value.get<long long>() >= 1 &&
           value.get<long long>() <= RecorderFixture::MaximumChannels;
}

RecorderReply NotFound()
{
    auto reply = RecorderReply::Refusal(RecorderErrors::FileNotFound);
    reply.Status = 404;
    return reply;
}

} // namespace

RecorderReply RecorderDevice::GetDaysInMonthDir(const Call& call)
{
    auto body = json::parse(call.Body, nullptr, false);
    if (!body.is_object() || body.size() != 2 || !body.value("Year", json()).is_number_integer() ||
        !body.value("Month", json()).is_number_integer())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // The year is cut to two digits: Year 2099 with Month 7 gives 9907, matching the month folder
    // names.
    int yymm = body["Year"].get<int>() % 100 * 100 + body["Month"].get<int>();
    auto days = json::array();
    bool found = false;
    for (int day : RecordedDays(mFixture.Folder())) {
        if (day / 100 == yymm) {
            days.push_back(day % 100);
            found = true;
        }
    }
    // A month without a folder is what the device refuses this way.
    if (!found)
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json(json{{"Days", days}}.dump());
}

RecorderReply RecorderDevice::GetEarliestRecordTime(const Call&)
{
    auto days = RecordedDays(mFixture.Folder());
    if (days.empty())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return DateReply(days.front());
}

RecorderReply RecorderDevice::GetLatestRecordTime(const Call&)
{
    auto days = RecordedDays(mFixture.Folder());
    if (days.empty())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return DateReply(days.back());
}

// Index and audio files as stored; a path that is not a file of the folder is
// not found.
RecorderReply RecorderDevice::RecordFile(const Call& call)
{
    // The rest of the path is normalized. An empty, absolute or ".."-leading path is not found, so
    // the request stays inside RecordFiles.
    std::string relative = call.Target.Path.substr(RecordFilesPrefix.size());
    fs::path path = fs::path(relative).lexically_normal();
    if (relative.empty() || path.is_absolute() || path.begin()->string() == "..")
        return NotFound();
    fs::path file = fs::path(mFixture.Folder()) / "RecordFiles" / path;
    std::error_code error;
    // The size is taken before reading. A directory, an unreadable file or a size error all answer
    // 404.
    auto size = fs::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in || fs::is_directory(file))
        return NotFound();
    RecorderReply reply;
    reply.ContentType = "application/octet-stream";
    // Read in one piece: large audio files are served to throughput measurements.
    reply.Body.resize(size);
    // A short read answers 404 rather than a partly filled body.
    if (!in.read(reply.Body.data(), std::streamsize(size)))
        return NotFound();
    return reply;
}

// The highest used slot of the channel's latest day.
RecorderReply RecorderDevice::GetLatestRecordInfo(const Call& call)
{
    int channel = call.Target.Channel();
    if (channel == 0)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    auto days = RecordedDays(mFixture.Folder());
    // Walks the days newest first and stops at the first day whose index file for this channel
    // holds any slot. Missing or empty days are skipped.
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        auto slots = RecorderIndexFile::ReadDay(mFixture.Folder(), *day / 10000, *day / 100 % 100, *day % 100,
                                                channel);
        if (!slots || slots->empty())
            continue;
        // The map is ordered by slot number, so rbegin() is the highest used slot.
        auto& [number, slot] = *slots->rbegin();
        // The Info array keeps this fixed order: slot number and channel, then the slot's fields.
        json info = {number,        channel,          slot.Year,       slot.Month, slot.Day,
                     slot.Hour,     slot.Minute,      slot.Second,     slot.Type,  slot.Flag,
                     slot.TalkTime, slot.PhoneNumber, slot.SecondText, slot.Notes};
        return RecorderReply::Json(json{{"Info", info}}.dump());
    }
    // A channel with no slot on any day is refused.
    return RecorderReply::Refusal(RecorderErrors::OperationFailed);
}

RecorderReply RecorderDevice::EditRecordNotes(const Call& call)
{
    auto body = json::parse(call.Body, nullptr, false);
    int year = 0, month = 0, day = 0;
    // The body must have exactly four keys: Channel, Date, Index and Notes.
    if (!body.is_object() || body.size() != 4 || !IsChannel(body.value("Channel", json())) ||
        !ReadDate(body.value("Date", json()), year, month, day) ||
        !body.value("Index", json()).is_number_integer() || !body.value("Notes", json()).is_string())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    int channel = body["Channel"].get<int>();
    auto slots = RecorderIndexFile::ReadDay(mFixture.Folder(), year, month, day, channel);
    // When the day cannot be read, a default iterator stands in. It is never used, because the
    // next check tests slots first.
    auto slot = slots ? slots->find(body["Index"].get<int>()) : decltype(slots->find(0))();
    if (!slots || slot == slots->end())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    // Longer notes are cut to NotesSize - 1 bytes, not refused.
    slot->second.Notes = body["Notes"].get<std::string>().substr(0, RecorderIndexFile::NotesSize - 1);
    // The whole day's index file is written back with the edited slot.
    if (!RecorderIndexFile::WriteDay(mFixture.Folder(), year, month, day, channel, *slots))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

// Every item is checked before anything is removed; removed slots take their
// audio files with them.
RecorderReply RecorderDevice::DeleteRecord(const Call& call)
{
    auto body = json::parse(call.Body, nullptr, false);
    if (!body.is_object() || body.size() != 1 || !body.value("Items", json()).is_array())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    struct Day
    {
        int Year, Month, Date, Channel;
        std::vector<int> Indexes;
    };
    std::vector<Day> days;
    // First pass: every item is validated and collected, so any malformed item refuses the request
    // before any file changes.
    for (auto& item : body["Items"]) {
        Day day{};
        // Each item must have exactly Channel, Date and Index, and Index must be an array of
        // integers.
        if (!item.is_object() || item.size() != 3 || !IsChannel(item.value("Channel", json())) ||
            !ReadDate(item.value("Date", json()), day.Year, day.Month, day.Date) ||
            !item.value("Index", json()).is_array())
            return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
        day.Channel = item["Channel"].get<int>();
        for (auto& index : item["Index"]) {
            if (!index.is_number_integer())
                return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
            day.Indexes.push_back(index.get<int>());
        }
        days.push_back(std::move(day));
    }
    // Second pass, one day at a time. A day whose index file cannot be read stops here, and days
    // handled before it keep their removals.
    for (auto& day : days) {
        auto slots =
            RecorderIndexFile::ReadDay(mFixture.Folder(), day.Year, day.Month, day.Date, day.Channel);
        if (!slots)
            return RecorderReply::Refusal(RecorderErrors::OperationFailed);
        for (int index : day.Indexes) {
            auto slot = slots->find(index);
            // Indexes that are not in the day's index file are skipped without error.
            if (slot == slots->end())
                continue;
            std::error_code error;
            // Errors removing the audio file are ignored; the slot is erased from the index either
            // way.
            fs::remove(fs::path(mFixture.Folder()) / RecorderIndexFile::AudioPath(slot->second, day.Channel),
                       error);
            slots->erase(slot);
        }
        // Each day's index file is rewritten once, after all its removals.
        if (!RecorderIndexFile::WriteDay(mFixture.Folder(), day.Year, day.Month, day.Date, day.Channel,
                                         *slots))
            return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    }
    return RecorderReply::Json("");
}
