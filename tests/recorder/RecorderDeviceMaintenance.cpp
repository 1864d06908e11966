// The maintenance operations of the recorder: play-back files, firmware
// upload and upgrade, the running log and restart.
#include "RecorderDevice.h"

#include "RecorderErrors.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* PlayBackFolder = "PlayBack";
constexpr const char* UploadFolder = "Upload";
constexpr const char* LogFile = "Log.txt";

} // namespace

// The names of the files in PlayBack/, in byte order.
RecorderReply RecorderDevice::GetPlayBackFileList(const Call&)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto& entry : fs::directory_iterator(fs::path(mFixture.Folder()) / PlayBackFolder, error)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return RecorderReply::Json(json{{"List", names}}.dump());
}

// Pieces go to Upload/<FileName>, each at the end of the ones before it; a
// piece at offset 0 starts the file again.
RecorderReply RecorderDevice::UploadFile(const Call& call)
{
    auto name = call.Target.Value("FileName").value_or("");
    auto offsetText = call.Target.Value("Offset").value_or("");
    std::uintmax_t offset = 0;
    auto [end, error] = std::from_chars(offsetText.data(), offsetText.data() + offsetText.size(), offset);
    if (call.Target.Value("Type") != "0" || name.empty() || name.find('/') != std::string::npos ||
        name == "." || name == ".." || error != std::errc() || end != offsetText.data() + offsetText.size() ||
        call.Body.empty())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    fs::path folder = fs::path(mFixture.Folder()) / UploadFolder;
    std::error_code fileError;
    fs::create_directories(folder, fileError);
    fs::path path = folder / name;
    std::uintmax_t size = fs::exists(path, fileError) ? fs::file_size(path, fileError) : 0;
    if (offset != 0 && offset != size)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    std::ofstream out(path,
                      offset == 0 ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
    if (!out.write(call.Body.data(), std::streamsize(call.Body.size())))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

// Online=1 stands for a download from the vendor; Online=0 installs the
// uploaded firmware.bin.
RecorderReply RecorderDevice::Upgrade(const Call& call)
{
    auto online = call.Target.Value("Online");
    if (online != "0" && online != "1")
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    std::error_code error;
    if (online == "0" &&
        !fs::is_regular_file(fs::path(mFixture.Folder()) / UploadFolder / "firmware.bin", error))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

// Log.txt of the fixture as text; no file is an empty log.
RecorderReply RecorderDevice::RunningLog(const Call&)
{
    RecorderReply reply;
    reply.ContentType = "text/plain";
    std::ifstream in(fs::path(mFixture.Folder()) / LogFile, std::ios::binary);
    if (in)
        reply.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return reply;
}

RecorderReply RecorderDevice::ClearLog(const Call&)
{
    std::ofstream out(fs::path(mFixture.Folder()) / LogFile, std::ios::binary | std::ios::trunc);
    if (!out)
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

RecorderReply RecorderDevice::Reboot(const Call&)
{
    return RecorderReply::Json("");
}
