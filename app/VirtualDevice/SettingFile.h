#pragma once

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

namespace VirtualDevice {

// One JSON file of the service, named by its full path: the whole content is
// one compact JSON value. The object holds no handle; each call opens and
// closes the file. It has no lock: its users serialise access to one file.
//
// A save writes the text beside the file under ".tmp" and renames it over the
// old one, so a failed save leaves the old bytes as they were. Every file it
// writes is readable by its owner only: account files hold password digests.
class SettingFile
{
public:
    explicit SettingFile(const JString& path);

    const JString& Path() const { return mPath; }

    // Strict: one value with white space around it, no comments. On false
    // value is unchanged.
    [[nodiscard]] bool Load(nlohmann::json& value) const;
    // Fails without touching the file when a text in value is not valid UTF-8.
    [[nodiscard]] bool Save(const nlohmann::json& value) const;
    // Renames a file that is there but cannot be used to the path with ".bad"
    // (".bad.1", ... when earlier ones are kept), so that writing the defaults
    // does not destroy it. True when nothing is left in the way; otherwise
    // every later save tries again first, and fails while the file stays.
    [[nodiscard]] bool SetAside() const;

private:
    [[nodiscard]] static bool Write(const JString& path, const std::string& text);

    JString mPath;
    // An unusable file that could not be set aside is still there.
    mutable bool mInTheWay = false;
};

} // namespace VirtualDevice
