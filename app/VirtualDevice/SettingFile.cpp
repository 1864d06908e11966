/*
 * Reads and writes one JSON file, replacing it through a temporary file so that a failed write
 * leaves the old content. Save first retries SetAside when an unusable file was left in place. It
 * then serialises the value, writes an owner-only temporary and renames it over the path. Load
 * parses without exceptions.
 */
#include <app/VirtualDevice/SettingFile.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <sys/stat.h>

#include <limits>

namespace VirtualDevice {

using json = nlohmann::json;

SettingFile::SettingFile(const JString& path) : mPath(path) {}

bool SettingFile::Load(json& value) const
{
    JVector<unsigned char> data;
    {
        JFile file(mPath);
        if (!file.Open(JFile::ReadOnly) || !file.ReadAll(data))
            return false;
    }
    // With allow_exceptions false, bad JSON yields a discarded value instead of throwing.
    json parsed = json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded())
        return false;
    value = std::move(parsed);
    return true;
}

bool SettingFile::Save(const json& value) const
{
    if (mInTheWay && !SetAside())
        return false;
    std::string text;
    try {
        // The strict error handler throws on invalid UTF-8; catching it returns false before any
        // file is opened.
        text = value.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return false;
    }
    const JString temporary = mPath + ".tmp";
    if (!Write(temporary, text)) {
        (void)JFile::Remove(temporary);
        return false;
    }
    return MoveFileOver(temporary, mPath);
}

bool SettingFile::Write(const JString& path, const std::string& text)
{
    // The length is passed to Write as an int, so text longer than INT_MAX is refused up front.
    if (text.size() > size_t(std::numeric_limits<int>::max()))
        return false;
    JFile file(path);
    constexpr int mode = JFile::WriteOnly | JFile::Truncate | JFile::Create;
    // A second attempt at once, as a file that is briefly held may open then.
    if (!file.Open(mode) && !file.Open(mode))
        return false;
    // Also a temporary file left behind with other permissions.
    if (::fchmod(file.Handle(), S_IRUSR | S_IWUSR) != 0)
        return false;
    // A short write counts as a failure, and Save then removes the temporary.
    return file.Write(text.data(), int(text.size())) == int(text.size());
}

bool SettingFile::SetAside() const
{
    // mInTheWay is set only when the file exists and the set-aside gave an empty result; a missing
    // file leaves it clear.
    mInTheWay = JFile::Exists(mPath) && JFile::SetAside(mPath).IsEmpty();
    return !mInTheWay;
}

} // namespace VirtualDevice
