/*
 * Reads and writes the recorder's JSON state files in the fixture folder and builds the relative
 * names of the settings and audio files. Writes go through a temporary file renamed into place, so
 * a reader sees either the old or the new content.
 */
#include "RecorderFixture.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

std::optional<nlohmann::json> RecorderFixture::Read(const std::string& name) const
{
    std::ifstream file(mFolder + "/" + name, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Parsed without exceptions: a file that is not JSON comes back discarded and is treated like
    // a missing one.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool RecorderFixture::Write(const std::string& name, const nlohmann::json& value) const
{
    std::filesystem::path path = mFolder + "/" + name;
    std::error_code error;
    // Creates folders such as Settings on the first write into them.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    // Four-space indent with a final newline; invalid UTF-8 in strings is replaced instead of
    // throwing.
    std::string text = value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string temporary = path.string() + ".tmp";
    int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    // A single write call must write everything. A short write or a failing close counts as
    // failure, and the temporary file is removed.
    bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    written = close(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string RecorderFixture::SettingFile(const std::string& group)
{
    return "Settings/" + group + ".json";
}

std::string RecorderFixture::ChannelSettingFile(int channel)
{
    char name[64];
    // Channel 3 gives "Settings/ChannelSetting03.json".
    std::snprintf(name, sizeof name, "Settings/ChannelSetting%02d.json", channel);
    return name;
}

std::string RecorderFixture::AudioFile(int channel)
{
    char name[64];
    std::snprintf(name, sizeof name, "Audio/CH%02d.alaw", channel);
    return name;
}

std::string RecorderFixture::PasswordDigest(const std::string& password)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(password.data(), password.size(), digest, &length, EVP_md5(), nullptr);
    std::string text;
    // An MD5 digest is 16 bytes, so each byte becomes two upper-case digits and the text has 32.
    for (unsigned int i = 0; i < length; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        text += hex;
    }
    return text;
}
