// The maintenance operations of WebDevice: firmware upgrades, restart, the
// running log and the play-back file list.
#include <app/device/DeviceJson.h>
#include <app/device/DeviceLists.h>
#include <app/device/WebDevice.h>

#include <app/common/Language.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cinttypes>
#include <string_view>
#include <vector>

namespace {

constexpr int FirmwarePieceSize = 65536;
// The device fetches or installs the firmware before it answers.
constexpr long UpgradeTimeoutSeconds = 3600;

// A failure of the client itself, as the only operation message.
void ReportWord(Device& device, const char* id)
{
    JList<JString> messages;
    messages.Append(Language::Instance()->TranslateWord(id));
    device.SetOperationMessages(messages);
}

// Whether the lines a page shows of the log are within the limits: a last
// line needs no '\n' of its own, and one '\r' before a '\n' is no part of
// its line.
bool LogWithin(std::string_view log, const DeviceJson::Limits& limits)
{
    size_t lines = 0;
    for (size_t start = 0; start < log.size();) {
        const size_t end = std::min(log.find('\n', start), log.size());
        size_t length = end - start;
        if (length > 0 && log[end - 1] == '\r')
            --length;
        if (++lines > limits.Entries || length > limits.TextBytes)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool WebDevice::GetPlayBackFilesImpl()
{
    auto response = SendGet(RequestURL("GetPlayBackFileList"));
    if (!response || response->Status != 200)
        return false;
    nlohmann::json reply;
    if (!ReadAnswer(response->Body, reply, DeviceLists::PlayBackFiles))
        return false;
    if (reply.is_null())
        reply = nlohmann::json::object();
    if (!reply.is_object())
        return false;
    JVector<JString> files;
    bool read = true;
    if (reply.contains("List")) {
        for (auto& name : reply["List"]) {
            if (!name.is_string()) {
                read = false;
                break;
            }
            files.Append(JString(name.get<std::string>()));
        }
    }
    StoreRecord(PlayBackFiles, std::move(files));
    return read;
}

bool WebDevice::OnlineUpgradeImpl()
{
    auto response = SendGet(BaseURL + "Upgrade?Online=1&Token=" + PercentEncode(Token), ErrorCapture::On,
                            UpgradeTimeoutSeconds);
    return response && response->Status == 200;
}

bool WebDevice::ManualUpgradeImpl(const JString& path)
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly)) {
        ReportWord(*this, "UnableToOpenFirmwareFile");
        return false;
    }
    std::vector<char> piece(FirmwarePieceSize);
    std::int64_t offset = 0;
    int read = 0;
    while ((read = file.Read(piece.data(), FirmwarePieceSize)) > 0) {
        JString url = BaseURL + JString::Format("UploadFile?Type=0&Offset=%" PRId64, offset) +
                      "&FileName=firmware.bin&Token=" + PercentEncode(Token);
        auto response = SendPost(url, std::string(piece.data(), size_t(read)));
        if (!response || response->Status != 200)
            return false;
        offset += read;
    }
    file.Close();
    if (read < 0 || offset == 0) {
        ReportWord(*this, "UnableToReadFirmwareFile");
        return false;
    }
    auto response = SendGet(BaseURL + "Upgrade?Online=0&Token=" + PercentEncode(Token), ErrorCapture::On,
                            UpgradeTimeoutSeconds);
    return response && response->Status == 200;
}

bool WebDevice::ReadRunningLog(std::string& log)
{
    auto response =
        SendGet("http://" + Address + JString::Format(":%d", Port) + "/Log.txt?Token=" + PercentEncode(Token),
                ErrorCapture::On, HttpRequest().TimeoutSeconds, MaxRunningLogBytes);
    if (!response || response->Status != 200)
        return false;
    log = std::move(response->Body);
    return true;
}

bool WebDevice::GetRunningLogImpl(JString& log)
{
    log = JString();
    std::string text;
    if (!ReadRunningLog(text))
        return false;
    if (!LogWithin(text, DeviceLists::RunningLog))
        return ReportListTooLong(DeviceLists::RunningLog);
    log = JString(std::move(text));
    return true;
}

// Written beside the target and renamed over it, so that a failure leaves an
// existing file as it was. A file takes any number of lines.
bool WebDevice::DownloadRunningLogImpl(const JString& path)
{
    std::string log;
    if (!ReadRunningLog(log))
        return false;
    const bool saved = ReplaceFile(path, log);
    if (!saved)
        ReportWord(*this, "UnableToSaveLogFile");
    return saved;
}

bool WebDevice::ClearRunningLogImpl()
{
    auto response = SendGet(RequestURL("ClearLog"));
    return response && response->Status == 200;
}

bool WebDevice::RebootImpl()
{
    auto response = SendGet(RequestURL("Reboot"));
    return response && response->Status == 200;
}
