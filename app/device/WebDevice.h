#pragma once

#include <app/device/Device.h>
#include <app/device/DeviceJson.h>
#include <app/device/HttpClient.h>
#include <app/device/HttpClientPool.h>
#include <app/device/LatestRecordFollower.h>
#include <app/device/RecordQueryDateTime.h>

#include <corekit/JQueue.h>
#include <corekit/JThread.h>

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The device reached over its HTTP JSON API. Every request goes to BaseURL +
// operation + "?Token=" + Token; a refusal is any status but 200 with the
// body {"Error": [English, Simplified Chinese, Traditional Chinese]}, whose
// texts become the device's operation messages. One HTTP handle per device is
// reused, so requests share a connection; only a record query's index files
// are asked for over a few connections at once (mIndexRequests).
//
// Each device runs a connection thread: while the device is Connecting it
// logs in, opens the status WebSocket, reads the first status and every
// setting (all with Mutex held), retrying every 3 seconds; while Connected it
// checks the socket every second and starts over when it has closed. A login
// request, the status socket's close and Stop wake it at once. The socket
// pings a silent device and counts it lost after 30 s without a frame
// (WebSocketClient). Pushed status messages arrive on the socket's own thread.
class WebSocketClient;

class WebDevice : public Device, private JThread
{
public:
    // Seconds since 1970.
    using Clock = std::function<std::int64_t()>;

    // The connection thread's waits between passes.
    struct Pauses
    {
        // Before the next login attempt.
        std::chrono::milliseconds Connecting{3000};
        // Before the next look at the status socket.
        std::chrono::milliseconds Online{1000};
    };

    WebDevice(const JString& folder, const JString& id);
    // Stops the connection thread, aborting the request in progress.
    ~WebDevice() override;

    // Disconnected or LoginFailed becomes Connecting; the thread logs in at once.
    void LoginImpl() override;
    void LogoutImpl() override;
    void Stop() override;
    void SetRequestCancel(const std::atomic<bool>* flag) override { mHttp.SetCancel(flag); }
    void WakeRequest() override { mHttp.Wake(); }

    // Applies one status message (socket thread, or the connection thread
    // through SyncStatus, which holds Mutex for its whole pass). A channel that
    // has just finished a recording is followed by its latest record, looked
    // up later on the follower's thread.
    void UpdateStatus(const std::string& message);
    // Latest-record lookups of finished recordings waiting or running.
    size_t PendingRecordLookups() const { return mRecordFollower.Pending(); }

    void GetRecordIndexFileURL(const RecordDate& date, int channel, JString& url) const override;
    void GetRecordAudioFileURL(const tm& startTime, int channel, JString& url) const override;
    void GetAudioMonitorURL(int channel, JString& url) const override;
    bool GetDateTimeImpl() override;
    bool SetDateTimeImpl() override;
    bool SyncTimeImpl() override;
    bool GetChannelVoltageImpl(int channel, int& voltage) override;
    bool GetBaseSettingImpl() override;
    bool SetBaseSettingImpl(const BaseSettingData& setting) override;
    bool GetNtpSettingImpl() override;
    bool SetNtpSettingImpl(const NtpSettingData& setting) override;
    bool GetChannelSettingImpl(int channel) override;
    bool SetChannelSettingImpl(int channel, const ChannelSettingData& setting) override;
    bool GetKeyControlSettingImpl() override;
    bool SetKeyControlSettingImpl(const KeyControlSettingData& setting) override;
    bool GetNetworkSettingImpl() override;
    bool SetNetworkSettingImpl(const NetworkSettingData& setting) override;
    bool GetRecordTimingSettingImpl() override;
    bool SetRecordTimingSettingImpl(const RecordTimingSettingData& setting) override;
    bool GetScheduledRestartSettingImpl() override;
    bool SetScheduledRestartSettingImpl(const ScheduledRestartSettingData& setting) override;
    bool GetUserListImpl() override;
    bool GetOnlineUserListImpl() override;
    bool AddUserImpl(const UserListData::UserData& user, const JString& password) override;
    bool EditUserImpl(const UserListData::UserData& user, const JString& password) override;
    bool DeleteUserImpl(const JString& userName) override;
    bool GetPlayBackFilesImpl() override;
    bool QueryRecordImpl(RecordData& data, const QueryParam& param) override;
    bool EditRecordNotesImpl(const tm& startTime, int channel, int index, const JString& notes) override;
    bool DeleteRecordsImpl(const JVector<RecordDeleteItem>& items) override;
    bool GetLatestRecordInfoImpl(int channel, RecordItem& item) override;
    bool OnlineUpgradeImpl() override;
    bool ManualUpgradeImpl(const JString& path) override;
    // Refused when it holds more lines than the pages show.
    bool GetRunningLogImpl(JString& log) override;
    bool DownloadRunningLogImpl(const JString& path) override;
    bool ClearRunningLogImpl() override;
    bool RebootImpl() override;
    bool GetEarliestRecordDateImpl(RecordDate& date) override;
    bool GetLatestRecordDateImpl(RecordDate& date) override;
    bool GetRecordDaysImpl(int year, int month, bool days[32]) override;

    // The longest running log taken (and saved by DownloadRunningLogImpl):
    // months of a device's log lines, still quick to show.
    static constexpr uint64_t MaxRunningLogBytes = uint64_t(32) << 20;

    // MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
    static JString CalculateMD5(const JString& text);
    // Seconds since 1970 as the PC's local time, "%Y-%m-%d %H:%M:%S".
    static JString TimeToString(std::int64_t seconds);

    // The PC clock that the date-time operations read; the system clock by default.
    void SetClock(Clock clock) { mClock = std::move(clock); }
    // Off closes the connection after every request (for measurements); set before logging in.
    void SetConnectionReuse(bool enable)
    {
        mHttp.SetConnectionReuse(enable);
        mIndexRequests.SetConnectionReuse(enable);
    }
    // How many index files of a record query are asked for at once (1: one
    // after another); a few by default.
    void SetIndexConnections(int count) { mIndexRequests.SetSize(count); }
    // Shorter waits and idle time-outs let tests see retries and lost devices
    // in moments. The pauses apply at once (the thread makes a pass), the idle
    // time-out from the next login.
    void SetPauses(Pauses pauses);
    void SetStatusIdleTimeout(std::chrono::milliseconds timeout);

    // The trusted server's release file of Model fills LatestFirmware.
    void UpdateFirmwareVersionInfo();

    // "http://" + Address + ":" + Port + "/Device/", set by each login
    // attempt, and the token of the last accepted login; both published under
    // RecordMutex, which the URL builders take to copy them.
    JString BaseURL;
    JString Token;

protected:
    enum class ErrorCapture
    {
        Off,
        On,
    };

    // BaseURL + operation + "?Token=" + Token, and "&Channel=" with the
    // 1-based channel for the second form.
    JString RequestURL(const char* operation) const;
    JString RequestURL(const char* operation, int channel) const;

    // Null when no response arrived, or when its body passed maxBodyBytes.
    // With capture on, the reply goes through CaptureResponseError first.
    std::shared_ptr<HttpResponse> SendGet(const JString& url, ErrorCapture capture = ErrorCapture::On,
                                          long timeoutSeconds = HttpRequest().TimeoutSeconds,
                                          uint64_t maxBodyBytes = DeviceJson::MaxAnswerBytes);
    std::shared_ptr<HttpResponse> SendPost(const JString& url, std::string body,
                                           ErrorCapture capture = ErrorCapture::On);
    // No response empties the operation messages, status 200 leaves them, any
    // other status puts the text elements of the body's "Error" array there
    // (none when the body is not such an envelope). An answer refused for its
    // size leaves "DeviceAnswerTooLarge" as the one message instead.
    void CaptureResponseError(const std::shared_ptr<HttpResponse>& response);
    // For a request without capture that gave no response: says so when the
    // answer was refused for its size, else leaves the messages. False.
    bool ReportAnswerTooLarge();
    bool ReportAnswerTooLarge(bool tooLarge);
    // The text as the one operation message.
    void ReportOnly(const JString& text);
    // The status socket ended for a message over its limit: says so in
    // DropReason, unless it already holds a reason.
    void ReportStatusMessageTooLarge();
    // A list past its limits in the last answer: says so as the one
    // operation message, and keeps the limits for a login's reason. False.
    bool ReportListTooLong(const DeviceJson::Limits& limits);

private:
    void Run() override;
    // The log as the device sends it, within MaxRunningLogBytes.
    [[nodiscard]] bool ReadRunningLog(std::string& log);
    // One login attempt: login, status socket, first status.
    [[nodiscard]] bool Connect();
    void Disconnect();
    [[nodiscard]] bool SyncStatus();
    [[nodiscard]] bool SyncSetting();
    // Always false. When the last request of the failed step got an answer
    // that was refused for its size or could not be read, says so in
    // LoginMessages, so that the attempts end in LoginFailed with a reason;
    // no answer or a refusal leaves them empty and the device Connecting.
    [[nodiscard]] bool LoginStepFailed(const char* operation, LoginRead read = LoginRead::None);
    [[nodiscard]] bool GetDeviceInfo();
    // False when a value has the wrong type; the entry keeps what was stored before it.
    [[nodiscard]] bool UpdateChannelStatus(int index, const nlohmann::json& channel);
    // With note popups on, RecordCompleted with the latest record of the
    // channel (0-based) when the logged-in user may see it; on the
    // follower's thread, taking Mutex for the request.
    void FollowFinishedRecording(int channel);
    // Waits for the pass's pause, a wake or Stop; false once stopping.
    [[nodiscard]] bool Pause(DeviceConnectState state);
    void Wake();
    // The month calendar of (year, month) into days; false for a failure,
    // which only a refusal other than "Operation failed" reports.
    bool ReadRecordDays(int year, int month, bool days[32]);
    bool ReadRecordDate(const JString& url, RecordDate& date);
    bool QueryIndexFiles(RecordData& data, const QueryParam& param, const bool allowed[MaxChannels],
                         const RecordQueryDateTime& begin, const RecordQueryDateTime& end);
    // One index file of a query and what its request gave.
    struct IndexFile
    {
        RecordDate Date;
        int Channel = 0;
        std::shared_ptr<HttpResponse> Response;
        bool TooLarge = false;
        bool Parsed = false;
        std::vector<RecordItem> Items;
    };
    // The files' matching records appended to data in the files' order; false
    // at the first file that has no answer, a refusal or a malformed body.
    bool ReadIndexFiles(std::vector<IndexFile>& files, RecordData& data, const QueryParam& param,
                        const RecordQueryDateTime& begin, const RecordQueryDateTime& end);

    // Reads the reply into a copy of the record and publishes the copy, which
    // keeps the keys read before a failing one.
    template <typename Record> bool StoreRead(Record& member, const nlohmann::json& reply)
    {
        Record record = member;
        const bool read = record.Read(reply);
        StoreRecord(member, std::move(record));
        return read;
    }
    // BaseURL and Token, copied together.
    void CopyLogin(JString& baseUrl, JString& token) const;

    // The text with the limits in it: "%d" the entries, "%b" the bytes.
    static JString WithLimits(JString text, const DeviceJson::Limits& limits);
    // The answer's JSON into reply; false when it is not JSON or passes the
    // limits, which say so as ReportListTooLong does or as an answer too large.
    bool ReadAnswer(const std::string& body, nlohmann::json& reply, const DeviceJson::Limits& limits = {});
    // GET with capture; true for status 200 with a JSON body within the
    // limits (ReadAnswer), in reply.
    bool GetJson(const JString& url, nlohmann::json& reply, const DeviceJson::Limits& limits = {});
    // POST of the compact body with capture; true for status 200.
    bool PostJson(const JString& url, const nlohmann::json& body);
    std::int64_t Now() const;

    std::atomic<bool> Running = true;
    // Guards mWakeRequested and mPauses, and orders Stop's flag with the wait.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWakeRequested = false;
    Pauses mPauses;
    // Status socket events: true opened, false closed.
    JQueueBlock<bool> SocketEvents;
    std::unique_ptr<WebSocketClient> StatusSocket;
    HttpClient mHttp;
    // The index files of a record query; they follow mHttp's abort.
    HttpClientPool mIndexRequests{mHttp};
    // The status of the last answer SendGet or SendPost received, 0 for none.
    // Written and read with Mutex held, as every request is.
    long mLastStatus = 0;
    // Why the last answer was refused once it had arrived, and the limits it
    // was read with.
    DeviceJson::Refusal mRefused = DeviceJson::Refusal::None;
    DeviceJson::Limits mRefusedLimits;
    Clock mClock;
    // Last, so that it is gone before what its lookups use.
    LatestRecordFollower mRecordFollower{[this](int channel) { FollowFinishedRecording(channel); }};
};
