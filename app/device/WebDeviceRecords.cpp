// The record operations of WebDevice: URLs of record files, the query that
// walks a date range, the calendar, the record dates, notes and deletion.
#include <app/device/DeviceJson.h>
#include <app/device/DeviceLists.h>
#include <app/device/RecordIndexParser.h>
#include <app/device/WebDevice.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 print as year 2000 and
// "01".
JString DateText(const tm& time)
{
    return JString::Format("%04d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
}

// "%d-%d-%d %d:%d:%d" with at least year to minute; missing seconds take `second`.
bool ReadQueryTime(const JString& text, int second, RecordQueryDateTime& time)
{
    // sscanf leaves Second alone when the text ends after the minutes, so "10:30" with second 59
    // reads as 10:30:59 and an end time covers its whole minute.
    time.Second = second;
    int fields = std::sscanf(text.Data(), "%d-%d-%d %d:%d:%d", &time.Year, &time.Month, &time.Day, &time.Hour,
                             &time.Minute, &time.Second);
    // Five fields at least: the hour and minute are required, the seconds are not.
    return fields >= 5 && IsValidDateTime(time);
}

bool ContainsOperationFailed(const HttpResponse& response)
{
    // Only a 500 answer whose body holds this text counts as a month without records; other
    // refusals stay failures.
    return response.Status == 500 && response.Body.find("Operation failed") != std::string::npos;
}

} // namespace

void WebDevice::GetRecordIndexFileURL(const RecordDate& date, int channel, JString& url) const
{
    JString baseUrl, token;
    // Base URL and token are copied as one pair, so a login in progress cannot mix the old address
    // with the new token.
    CopyLogin(baseUrl, token);
    // Two-digit year and 1-based channel: Year 2007, Month 3, Day 9, channel 0 give
    // "RecordFiles/0703/09/CH01.Index?Token=" and the encoded token.
    url = baseUrl +
          JString::Format("RecordFiles/%02d%02d/%02d/CH%02d.Index?Token=", date.Year % 100, date.Month,
                          date.Day, channel + 1) +
          PercentEncode(token);
}

void WebDevice::GetRecordAudioFileURL(const tm& startTime, int channel, JString& url) const
{
    // The audio path repeats the day folder and names the file by its full start time and 1-based
    // channel.
    int year = (startTime.tm_year + 1900) % 100;
    int month = startTime.tm_mon + 1;
    JString baseUrl, token;
    CopyLogin(baseUrl, token);
    url = baseUrl +
          JString::Format("RecordFiles/%02d%02d/%02d/CH%02d/%02d%02d%02d%02d%02d%02d-CH%02d.wav?Token=", year,
                          month, startTime.tm_mday, channel + 1, year, month, startTime.tm_mday,
                          startTime.tm_hour, startTime.tm_min, startTime.tm_sec, channel + 1) +
          PercentEncode(token);
}

// NOTE: built from the base URL of the login rather than from Address and
// Port, which the device information page may be rewriting: the live sound
// comes from where the device is connected.
void WebDevice::GetAudioMonitorURL(int channel, JString& url) const
{
    JString baseUrl, token;
    CopyLogin(baseUrl, token);
    const int scheme = JString("http://").Length();
    url = "ws://" + baseUrl.Mid(scheme, baseUrl.Length() - scheme) + "AudioMonitor?ID=" + PercentEncode(ID) +
          "&Token=" + PercentEncode(token) + JString::Format("&Channel=%d", channel + 1);
}

bool WebDevice::ReadRecordDays(int year, int month, bool days[32])
{
    // Cleared first, so every failure returns an empty calendar; index 0 is never set, as days run
    // 1 to 31.
    for (int day = 0; day < 32; ++day)
        days[day] = false;
    // Capture is off so the "Operation failed" answer of an empty month does not become an
    // operation message.
    auto response = SendPost(RequestURL("GetDaysInMonthDir"),
                             DeviceJson::Dump({{"Month", month}, {"Year", year}}), ErrorCapture::Off);
    // Without a response only a size refusal is reported; the result is false either way.
    if (!response)
        return ReportAnswerTooLarge();
    if (ContainsOperationFailed(*response))
        return true;
    if (response->Status != 200) {
        CaptureResponseError(response);
        return false;
    }
    nlohmann::json reply;
    if (!ReadAnswer(response->Body, reply, DeviceLists::RecordDays))
        return false;
    if (!reply.is_object() || !reply.contains("Days") || !reply["Days"].is_array())
        return false;
    std::vector<int> marked;
    // Every element is checked before any day is marked, so one non-integer leaves the calendar
    // empty; integers outside 1 to 31 are skipped.
    for (auto& element : reply["Days"]) {
        if (!element.is_number_integer())
            return false;
        auto day = element.get<long long>();
        if (day >= 1 && day <= 31)
            marked.push_back(int(day));
    }
    for (int day : marked)
        days[day] = true;
    return true;
}

bool WebDevice::GetRecordDaysImpl(int year, int month, bool days[32])
{
    return ReadRecordDays(year, month, days);
}

bool WebDevice::ReadRecordDate(const JString& url, RecordDate& date)
{
    nlohmann::json reply;
    if (!GetJson(url, reply) || !reply.is_object())
        return false;
    int year = 0, month = 0, day = 0;
    if (!DeviceJson::ReadInt(reply, "Year", year) || !DeviceJson::ReadInt(reply, "Month", month) ||
        !DeviceJson::ReadInt(reply, "Day", day))
        return false;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    // The fields are written even when the date is not valid; the result says whether it is.
    return IsValidDateTime({year, month, day, 0, 0, 0});
}

bool WebDevice::GetEarliestRecordDateImpl(RecordDate& date)
{
    return ReadRecordDate(RequestURL("GetEarliestRecordTime"), date);
}

bool WebDevice::GetLatestRecordDateImpl(RecordDate& date)
{
    return ReadRecordDate(RequestURL("GetLatestRecordTime"), date);
}

bool WebDevice::QueryRecordImpl(RecordData& data, const QueryParam& param)
{
    data.Items.clear();
    // A user name missing from UserList fails the query without a message.
    const UserListData::UserData* user = UserList.Find(UserName);
    if (!user)
        return false;
    bool anyFlag = false;
    // No flag set at all means every channel is asked for.
    for (int flag : param.ChannelFlags)
        anyFlag = anyFlag || flag != 0;
    bool allowed[MaxChannels] = {};
    bool anyAllowed = false;
    const int channels = ChannelsCopy();
    // Channels past the device's count stay not allowed.
    for (int channel = 0; channel < MaxChannels && channel < channels; ++channel) {
        if (anyFlag && param.ChannelFlags[channel] == 0)
            continue;
        // An administrator sees every channel, another user only those with permission.
        allowed[channel] = user->IsAdministrator() || user->ChannelsPermission[channel] != 0;
        anyAllowed = anyAllowed || allowed[channel];
    }
    // No channel to read is an empty, successful result.
    if (!anyAllowed)
        return true;

    RecordQueryDateTime begin, end;
    // Without a begin time the query covers the whole latest day that has records.
    if (param.BeginTime.IsEmpty()) {
        RecordDate latest;
        if (!GetLatestRecordDateImpl(latest))
            return false;
        begin = {latest.Year, latest.Month, latest.Day, 0, 0, 0};
        end = {latest.Year, latest.Month, latest.Day, 23, 59, 59};
    } else if (!ReadQueryTime(param.BeginTime, 0, begin) || !ReadQueryTime(param.EndTime, 59, end) ||
               end.Value() < begin.Value()) {
        return false;
    }
    return QueryIndexFiles(data, param, allowed, begin, end);
}

bool WebDevice::QueryIndexFiles(RecordData& data, const QueryParam& param, const bool allowed[MaxChannels],
                                const RecordQueryDateTime& begin, const RecordQueryDateTime& end)
{
    // Walks months backwards from the end so records come newest first. With begin month 11 day 20
    // of one year and end month 2 day 3 of the next, the months are 2, 1, 12, 11, day 3 down to 1
    // in month 2 and 31 down to 20 in month 11.
    int year = end.Year;
    int month = end.Month;
    while (year > begin.Year || (year == begin.Year && month >= begin.Month)) {
        bool days[32];
        if (!ReadRecordDays(year, month, days))
            return false;
        int firstDay = year == begin.Year && month == begin.Month ? begin.Day : 1;
        // Whole months run to 31; days past the month's length are never marked by ReadRecordDays,
        // so they are skipped.
        int lastDay = year == end.Year && month == end.Month ? end.Day : 31;
        std::vector<IndexFile> files;
        // Days descend and channels ascend within a day, which is the order the records are
        // appended in.
        for (int day = lastDay; day >= firstDay; --day) {
            if (!days[day])
                continue;
            for (int channel = 0; channel < MaxChannels; ++channel) {
                if (allowed[channel])
                    files.push_back({{year, month, day}, channel});
            }
        }
        // One batch per month; a failing month stops the query, with the later months' records
        // already in data.
        if (!ReadIndexFiles(files, data, param, begin, end))
            return false;
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return true;
}

bool WebDevice::ReadIndexFiles(std::vector<IndexFile>& files, RecordData& data, const QueryParam& param,
                               const RecordQueryDateTime& begin, const RecordQueryDateTime& end)
{
    // Fetched and parsed side by side; the answers are then taken in order,
    // as if asked one after another, up to the first that fails.
    mIndexRequests.Run(files.size(), [&](size_t index, HttpClient& client) {
        // Each worker writes only its own entry of files, so the batch needs no lock for them.
        IndexFile& file = files[index];
        HttpRequest request;
        GetRecordIndexFileURL(file.Date, file.Channel, request.Url);
        request.MaxBodyBytes = RecordIndexParser::MaxFileSize;
        file.Response = client.Send(request);
        file.TooLarge = client.AnswerTooLarge();
        if (!file.Response)
            return false;
        // A 404 is a day and channel without an index file and counts as success.
        if (file.Response->Status != 200)
            return file.Response->Status == 404;
        RecordData parsed;
        file.Parsed = RecordIndexParser::Parse(file.Response->Body, file.Channel, param, begin, end, parsed);
        file.Items = std::move(parsed.Items);
        // The body is freed once parsed, so a batch holds only the items, not every file's text.
        file.Response->Body = std::string();
        return file.Parsed;
    });
    for (IndexFile& file : files) {
        // Set on the calling thread for each file in order, so the reporting below sees that
        // file's status.
        mLastStatus = file.Response ? file.Response->Status : 0;
        if (!file.Response)
            return ReportAnswerTooLarge(file.TooLarge);
        if (file.Response->Status == 404)
            continue;
        if (file.Response->Status != 200) {
            CaptureResponseError(file.Response);
            return false;
        }
        if (!file.Parsed)
            return false;
        data.Items.insert(data.Items.end(), std::make_move_iterator(file.Items.begin()),
                          std::make_move_iterator(file.Items.end()));
    }
    return true;
}

bool WebDevice::GetLatestRecordInfoImpl(int channel, RecordItem& item)
{
    // The channel is 0-based and must be below the device's channel count.
    if (channel < 0 || channel >= ChannelsCopy())
        return false;
    // Capture is off: a refusal leaves the operation messages as they were.
    auto response = SendGet(RequestURL("GetLatestRecordInfo", channel), ErrorCapture::Off);
    if (!response || response->Status != 200)
        return false;
    auto reply = DeviceJson::Parse(response->Body);
    // At least 14 elements: 11 numbers followed by three texts.
    if (!reply.is_object() || !reply.contains("Info") || !reply["Info"].is_array() ||
        reply["Info"].size() <= 13)
        return false;
    const auto& info = reply["Info"];
    int numbers[11];
    // Elements 0 to 10 are the index, the 1-based channel, the six start time fields, the type,
    // the flag and the duration in seconds.
    for (int index = 0; index < 11; ++index) {
        if (!DeviceJson::ToInt(info[index], numbers[index]))
            return false;
    }
    for (int index = 11; index <= 13; ++index) {
        if (!info[index].is_string())
            return false;
    }
    // Types 0 to 8 stand whether or not the language names them.
    const auto& typeNames = Language::Instance()->TranslateArray("RecordType");
    int type = numbers[8];
    if (type < 0 || type > RecordIndexParser::MaxRecordType)
        return false;
    item = RecordItem();
    item.Index = numbers[0];
    item.Channel = numbers[1];
    item.StartTime = JString::Format("%04d-%02d-%02d %02d:%02d:%02d", numbers[2], numbers[3], numbers[4],
                                     numbers[5], numbers[6], numbers[7]);
    item.Type = type;
    // A type the language does not name gets an empty name but is still kept.
    item.TypeName = type < typeNames.Size() ? typeNames[type] : JString();
    item.Flag = numbers[9];
    // Seconds become minutes and seconds: 125 gives "02:05", and 6000 gives "100:00".
    item.Duration = JString::Format("%02d:%02d", numbers[10] / 60, numbers[10] % 60);
    item.PhoneNumber = JString(info[11].get<std::string>());
    item.ContactName = ContactManager::Instance()->PhoneNumberName(item.PhoneNumber);
    item.SecondText = JString(info[12].get<std::string>());
    item.Notes = JString(info[13].get<std::string>());
    // The reply's channel is 1-based, so asking for channel 2 needs 3 back.
    return item.Index >= 0 && item.Channel == channel + 1;
}

bool WebDevice::EditRecordNotesImpl(const tm& startTime, int channel, int index, const JString& notes)
{
    // Only the day of the start time is sent; the index picks the record within that day and
    // 1-based channel.
    return PostJson(RequestURL("EditRecordNotes"), {{"Channel", channel + 1},
                                                    {"Date", DateText(startTime).StdString()},
                                                    {"Index", index},
                                                    {"Notes", notes.StdString()}});
}

bool WebDevice::DeleteRecordsImpl(const JVector<RecordDeleteItem>& items)
{
    // Groups of one day and channel, in the order each first occurs.
    std::vector<std::pair<std::pair<std::string, int>, std::vector<int>>> groups;
    // Each item is matched by a linear search, keeping the first-occurrence order: items (day A,
    // channel 0, 1), (day B, channel 0, 2), (day A, channel 0, 3) give groups A/0 with [1, 3] and
    // B/0 with [2].
    for (int position = 0; position < items.Size(); ++position) {
        const RecordDeleteItem& item = items[position];
        std::pair<std::string, int> key{DateText(item.StartTime).StdString(), item.Channel};
        auto group = groups.begin();
        while (group != groups.end() && group->first != key)
            ++group;
        if (group == groups.end())
            group = groups.insert(groups.end(), {key, {}});
        group->second.push_back(item.Index);
    }
    auto array = nlohmann::json::array();
    for (auto& [key, indexes] : groups)
        array.push_back({{"Channel", key.second + 1}, {"Date", key.first}, {"Index", indexes}});
    return PostJson(RequestURL("DeleteRecord"), {{"Items", std::move(array)}});
}
