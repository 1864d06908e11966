#pragma once

#include "RecorderFixture.h"
#include "RecorderMessages.h"
#include "RecorderTarget.h"

#include <functional>
#include <map>
#include <string>

// The device API answered from a fixture folder: the login and its tokens,
// and the operations listed in README.md. Not thread-safe: the server's io
// thread is its one caller.
class RecorderDevice
{
public:
    explicit RecorderDevice(std::string folder) : mFixture(std::move(folder)) {}

    RecorderReply Handle(const RecorderRequest& request, const RecorderTarget& target);

private:
    struct Call
    {
        const RecorderTarget& Target;
        const std::string& Body;
        // The user whose login issued the request's token.
        std::string UserName;
    };
    using Operation = RecorderReply (RecorderDevice::*)(const Call&);
    struct Entry
    {
        std::string_view Name;
        std::string_view Method;
        bool NeedsToken;
        Operation Run;
    };

    static const Entry* Find(std::string_view name);
    // A reply body; invalid UTF-8 is replaced, not thrown on.
    static std::string Dump(const nlohmann::json& value);
    // A 0/1 flag of a permission array.
    static bool IsSet(const nlohmann::json& flag);

    RecorderReply Login(const Call& call);
    RecorderReply StatusMonitor(const Call& call);
    RecorderReply AudioMonitor(const Call& call);
    bool IsDeviceID(const RecorderTarget& target) const;
    RecorderReply GetDeviceInfo(const Call& call);
    RecorderReply GetDeviceStatus(const Call& call);
    RecorderReply GetSetting(const Call& call);
    RecorderReply SetSetting(const Call& call);
    RecorderReply GetChannelSetting(const Call& call);
    RecorderReply SetChannelSetting(const Call& call);
    RecorderReply GetDateTime(const Call& call);
    RecorderReply SetDateTime(const Call& call);
    RecorderReply SyncTime(const Call& call);
    RecorderReply GetChannelVoltage(const Call& call);
    RecorderReply GetUserList(const Call& call);
    RecorderReply GetOnlineUserList(const Call& call);
    RecorderReply CreateUser(const Call& call);
    RecorderReply EditUser(const Call& call);
    RecorderReply DeleteUser(const Call& call);
    RecorderReply GetDaysInMonthDir(const Call& call);
    RecorderReply GetEarliestRecordTime(const Call& call);
    RecorderReply GetLatestRecordTime(const Call& call);
    RecorderReply RecordFile(const Call& call);
    RecorderReply GetLatestRecordInfo(const Call& call);
    RecorderReply EditRecordNotes(const Call& call);
    RecorderReply DeleteRecord(const Call& call);
    RecorderReply GetPlayBackFileList(const Call& call);
    RecorderReply UploadFile(const Call& call);
    RecorderReply Upgrade(const Call& call);
    RecorderReply RunningLog(const Call& call);
    RecorderReply ClearLog(const Call& call);
    RecorderReply Reboot(const Call& call);

    // Applies a change to the account list of the users file, for an
    // administrator; the change answers the refusal texts, empty for none.
    using UserChange =
        std::function<std::vector<std::string>(nlohmann::json& users, const nlohmann::json& body)>;
    RecorderReply ChangeUsers(const Call& call, const UserChange& change);

    RecorderReply Answer(const std::string& file) const;
    RecorderReply Merge(const std::string& file, const std::string& body) const;
    bool HasPermission(const std::string& userName, size_t index) const;

    RecorderFixture mFixture;
    struct LoginRecord
    {
        std::string UserName;
        // Local time of the login, "yyyy-mm-dd hh:mm:ss".
        std::string Time;
    };
    // Every login adds one, by its token.
    std::map<std::string, LoginRecord> mLogins;
};
