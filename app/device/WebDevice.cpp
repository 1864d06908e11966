/*
 * Talks to one device over HTTP and keeps a status WebSocket open to it. The socket's callbacks
 * push open and close events into SocketEvents and pass messages to UpdateStatus. Request URLs are
 * built from BaseURL and Token, copied together under RecordMutex. SendGet and SendPost store the
 * status and clear the last refusal; on failure they turn the reply into operation messages.
 * ReadAnswer parses bodies within the given limits and reports lists or answers that are too
 * large. Stop must run before the socket is freed, and the destructor keeps that order.
 */
#include <app/device/DeviceJson.h>
#include <app/device/WebDevice.h>
#include <app/device/WebSocketClient.h>

#include <app/common/Language.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <ctime>

WebDevice::WebDevice(const JString& folder, const JString& id)
    : Device(folder, id), StatusSocket(std::make_unique<WebSocketClient>())
{
    // The open callback only queues an event for the device's own thread to handle.
    StatusSocket->onopen = [this] { SocketEvents.Push(true); };
    // The socket's own thread may report a close while the destructor
    // resets the pointer: the callback holds the socket itself.
    StatusSocket->onclose = [this, socket = StatusSocket.get()] {
        // NOTE: the program keeps no log; the device's message list tells
        // why its connection was renewed.
        if (socket->ClosedForSize())
            ReportStatusMessageTooLarge();
        // A close is always queued, whether or not the size limit caused it.
        SocketEvents.Push(false);
        // A lost device is noticed now rather than at the next look. While
        // Connecting the pass that opened the socket sees the close itself.
        if (ConnectState == Connected)
            Wake();
    };
    StatusSocket->onmessage = [this](const std::string& message) { UpdateStatus(message); };
    StatusSocket->SetMessageLimit(DeviceJson::MaxAnswerBytes);
    // When the thread cannot start, Running is cleared, so later Stop and Wake calls see a device
    // that is not running.
    if (!Start())
        Running = false;
}

WebDevice::~WebDevice()
{
    // Stop joins the thread and closes the socket while the socket still exists; only after that
    // is it freed.
    Stop();
    StatusSocket.reset();
}

void WebDevice::Stop()
{
    {
        std::lock_guard lock(mWakeMutex);
        // Running is changed under the wake mutex, so a thread about to wait on mWake either sees
        // false or receives the notify that follows.
        Running = false;
    }
    mWake.notify_all();
    // The event queue, the HTTP request and the record follower are all released before Join, so
    // the join does not wait behind a thread blocked in one of them.
    SocketEvents.Quit();
    mHttp.Abort();
    mRecordFollower.Stop();
    Join();
    if (StatusSocket->IsConnected())
        StatusSocket->Close();
}

void WebDevice::CopyLogin(JString& baseUrl, JString& token) const
{
    // Both values are copied under one lock, so a URL never pairs the base of one login with the
    // token of another.
    std::lock_guard lock(RecordMutex);
    baseUrl = BaseURL;
    token = Token;
}

JString WebDevice::RequestURL(const char* operation) const
{
    JString baseUrl, token;
    CopyLogin(baseUrl, token);
    // The token is percent-encoded because it is placed in the query string.
    return baseUrl + operation + "?Token=" + PercentEncode(token);
}

JString WebDevice::RequestURL(const char* operation, int channel) const
{
    // Channels are 0-based in the program and 1-based in the URL, so channel 0 becomes
    // "&Channel=1".
    return RequestURL(operation) + JString::Format("&Channel=%d", channel + 1);
}

std::shared_ptr<HttpResponse> WebDevice::SendGet(const JString& url, ErrorCapture capture,
                                                 long timeoutSeconds, uint64_t maxBodyBytes)
{
    HttpRequest request;
    request.Url = url;
    request.TimeoutSeconds = timeoutSeconds;
    request.MaxBodyBytes = maxBodyBytes;
    auto response = mHttp.Send(request);
    // A status of 0 means no response at all. Clearing mRefused keeps a refusal from an earlier
    // answer from being read as this request's refusal.
    mLastStatus = response ? response->Status : 0;
    mRefused = DeviceJson::Refusal::None;
    if (capture == ErrorCapture::On)
        CaptureResponseError(response);
    return response;
}

std::shared_ptr<HttpResponse> WebDevice::SendPost(const JString& url, std::string body, ErrorCapture capture)
{
    HttpRequest request;
    request.RequestMethod = HttpRequest::Method::Post;
    request.Url = url;
    request.Body = std::move(body);
    request.MaxBodyBytes = DeviceJson::MaxAnswerBytes;
    auto response = mHttp.Send(request);
    mLastStatus = response ? response->Status : 0;
    mRefused = DeviceJson::Refusal::None;
    if (capture == ErrorCapture::On)
        CaptureResponseError(response);
    return response;
}

void WebDevice::CaptureResponseError(const std::shared_ptr<HttpResponse>& response)
{
    // A 200 reply sets no message.
    if (response && response->Status == 200)
        return;
    // A missing response whose body went over the limit is reported as too large instead of as an
    // error with no texts.
    if (!response && mHttp.AnswerTooLarge()) {
        ReportAnswerTooLarge(true);
        return;
    }
    // Any other failure shows the error texts found in the body, or an empty message list when
    // there was no response.
    SetOperationMessages(response ? DeviceJson::ErrorTexts(response->Body) : JList<JString>());
}

bool WebDevice::ReportAnswerTooLarge()
{
    return ReportAnswerTooLarge(mHttp.AnswerTooLarge());
}

bool WebDevice::ReportAnswerTooLarge(bool tooLarge)
{
    if (tooLarge)
        ReportOnly(Language::Instance()->TranslateWord("DeviceAnswerTooLarge"));
    // The result is always false, so a caller can return it directly as the failure of its
    // request.
    return false;
}

void WebDevice::ReportOnly(const JString& text)
{
    JList<JString> messages;
    messages.Append(text);
    SetOperationMessages(messages);
}

void WebDevice::ReportStatusMessageTooLarge()
{
    JString text = Language::Instance()->TranslateWord("StatusMessageTooLarge");
    text.Replace(JString("%d"),
                 JString::Format("%llu", static_cast<unsigned long long>(DeviceJson::MaxAnswerBytes)));
    {
        // Said once: a device that sends such a message on every connection
        // would otherwise say it at every login.
        std::lock_guard lock(RecordMutex);
        // Only the first drop reason is kept. A second report returns here and raises no second
        // ConnectionDropped.
        if (!DropReason.IsEmpty())
            return;
        DropReason = text;
    }
    ConnectionDropped(this);
}

bool WebDevice::ReportListTooLong(const DeviceJson::Limits& limits)
{
    mRefused = DeviceJson::Refusal::ListTooLong;
    mRefusedLimits = limits;
    ReportOnly(WithLimits(Language::Instance()->TranslateWord("DeviceListTooLong"), limits));
    return false;
}

JString WebDevice::WithLimits(JString text, const DeviceJson::Limits& limits)
{
    // With Entries 500 and TextBytes 4096, "%d entries, %b bytes" becomes "500 entries, 4096
    // bytes".
    text.Replace(JString("%d"), JString::Format("%zu", limits.Entries));
    text.Replace(JString("%b"), JString::Format("%zu", limits.TextBytes));
    return text;
}

bool WebDevice::ReadAnswer(const std::string& body, nlohmann::json& reply, const DeviceJson::Limits& limits)
{
    DeviceJson::Refusal refusal = DeviceJson::Refusal::None;
    reply = DeviceJson::Parse(body, limits, &refusal);
    // ListTooLong also keeps the limits that were exceeded. TooManyValues is reported as an answer
    // that is too large. Otherwise success means the parse was not discarded.
    switch (refusal) {
    case DeviceJson::Refusal::ListTooLong:
        return ReportListTooLong(limits);
    case DeviceJson::Refusal::TooManyValues:
        mRefused = refusal;
        return ReportAnswerTooLarge(true);
    default:
        return !reply.is_discarded();
    }
}

bool WebDevice::GetJson(const JString& url, nlohmann::json& reply, const DeviceJson::Limits& limits)
{
    auto response = SendGet(url);
    // The body is parsed only for a response with status 200; any other outcome gives false
    // without touching reply.
    return response && response->Status == 200 && ReadAnswer(response->Body, reply, limits);
}

bool WebDevice::PostJson(const JString& url, const nlohmann::json& body)
{
    auto response = SendPost(url, DeviceJson::Dump(body));
    return response && response->Status == 200;
}

std::int64_t WebDevice::Now() const
{
    // A set mClock replaces the system clock as the source of the current time in seconds.
    return mClock ? mClock() : std::int64_t(std::time(nullptr));
}

JString WebDevice::CalculateMD5(const JString& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest is taken over the text's bytes as stored; if EVP_Digest fails, the result is an
    // empty string.
    if (!EVP_Digest(text.Data(), size_t(text.ByteCount()), digest, &length, EVP_md5(), nullptr))
        return {};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned int index = 0; index < length; ++index) {
        // Upper-case hex, high nibble first: the byte 0x3A becomes "3A", and MD5's 16 bytes become
        // 32 characters.
        result += hex[digest[index] >> 4];
        result += hex[digest[index] & 15];
    }
    return JString(std::move(result));
}

JString WebDevice::TimeToString(std::int64_t seconds)
{
    std::time_t time = std::time_t(seconds);
    std::tm local{};
    // The time is converted in the local time zone; if the conversion fails, the result is an
    // empty string.
    if (!localtime_r(&time, &local))
        return {};
    char text[64];
    // The 19 characters of "yyyy-mm-dd hh:mm:ss" fit easily; strftime would return 0 if they did
    // not, giving an empty text.
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return JString(text, int(length));
}
