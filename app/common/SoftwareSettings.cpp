#include <app/common/SoftwareSettings.h>

#include <app/common/AutostartEntry.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

using json = nlohmann::json;

namespace {

// Reads the keys of one settings object. Each call reads one key: an absent
// key leaves its field alone, a key of the wrong type gives false.
class KeyReader
{
public:
    explicit KeyReader(const json& object) : mObject(object) {}

    bool Text(const char* key, LockedString& field) const
    {
        const json* value = Find(key);
        if (value && !value->is_string())
            return false;
        if (value)
            field = JString(value->get<std::string>());
        return true;
    }

    template <typename Flag> bool Switch(const char* key, Flag& field) const
    {
        const json* value = Find(key);
        if (value && !value->is_boolean())
            return false;
        if (value)
            field = value->get<bool>();
        return true;
    }

    // The older key first (absent gives false), then the newer one over it.
    bool Switch(const char* key, const char* olderKey, bool& field) const
    {
        field = false;
        return Switch(olderKey, field) && Switch(key, field);
    }

    bool Number(const char* key, int& field, int low, int high) const
    {
        const json* value = Find(key);
        if (value && !value->is_number())
            return false;
        if (value)
            field = Clamped(*value, low, high);
        return true;
    }

    // A screen corner: any number above 0 gives 1, else 0.
    bool Corner(const char* key, int& field) const
    {
        const json* value = Find(key);
        if (value && !value->is_number())
            return false;
        if (value)
            field = Positive(*value) ? 1 : 0;
        return true;
    }

private:
    const json* Find(const char* key) const
    {
        auto found = mObject.find(key);
        return found == mObject.end() ? nullptr : &*found;
    }

    // Compared in the number's own kind, so that no conversion overflows.
    static int Clamped(const json& value, int low, int high)
    {
        if (value.is_number_unsigned())
            return int(std::min<uint64_t>(value.get<uint64_t>(), uint64_t(high)));
        if (value.is_number_integer())
            return int(std::clamp<int64_t>(value.get<int64_t>(), low, high));
        return int(std::clamp<double>(value.get<double>(), low, high));
    }

    static bool Positive(const json& value)
    {
        if (value.is_number_unsigned())
            return value.get<uint64_t>() > 0;
        if (value.is_number_integer())
            return value.get<int64_t>() > 0;
        return value.get<double>() > 0;
    }

    const json& mObject;
};

} // namespace

SoftwareSettings* SoftwareSettings::Instance()
{
    static SoftwareSettings instance;
    static const bool loaded = instance.Load();
    (void)loaded;
    return &instance;
}

JString SoftwareSettings::SettingsFilePath() const
{
    return JFilePath::AppConfigLocation() + "/ParlonApp.json";
}

bool SoftwareSettings::Load()
{
    const JString path = SettingsFilePath();
    if (!JFile::Exists(path))
        return false;

    bool complete = false;
    JFile file(path);
    JVector<unsigned char> data;
    if (file.Open(JFile::ReadOnly) && file.ReadAll(data)) {
        json object = json::parse(data.begin(), data.end(), nullptr, false);
        if (object.is_object()) {
            KeyReader read(object);
            complete =
                read.Text("BackupPath", BackupPath) && read.Number("Language", Language, 0, 2) &&
                read.Switch("AutoBackup", AutoBackup) && read.Number("BackupCycle", BackupCycle, 0, 2) &&
                read.Switch("AutoUpgrade", AutoUpgrade) && read.Switch("AutoStartup", AutoStartup) &&
                read.Switch("WarningPopup", WarningPopup) &&
                read.Number("WarningPopupTime", WarningPopupTime, 0, 300) &&
                read.Switch("StatusPopup", StatusPopup) &&
                read.Corner("StatusPopupLocation", StatusPopupLocation) &&
                read.Number("StatusPopupTime", StatusPopupTime, 0, 300) &&
                read.Switch("StatusPopupComingCall", "IncomingCallPopup", StatusPopupComingCall) &&
                read.Switch("StatusPopupOutgoingCall", "OutgoingCallPopup", StatusPopupOutgoingCall) &&
                read.Switch("StatusPopupStrangeNumber", "UnknownNumberPopup", StatusPopupStrangeNumber) &&
                read.Switch("NotesPopup", NotesPopup) &&
                read.Corner("NotesPopupLocation", NotesPopupLocation) &&
                read.Number("NotesPopupTime", NotesPopupTime, 0, 300);
        }
    }
    mUnreadableFile.Loaded(path, complete);
    return complete;
}

bool SoftwareSettings::Save()
{
    const std::optional<std::string> text = FileText();
    if (!text)
        return false;
    const JString folder = JFilePath::AppConfigLocation();
    if (folder.IsEmpty() || !JDirectory::Create(folder, true))
        return false;
    const JString path = SettingsFilePath();
    if (!mUnreadableFile.SetAsideBeforeReplacing(path) || !ReplaceFile(path, *text))
        return false;
    bool entry =
        AutoStartup ? AutostartEntry::Install(JFilePath::ApplicationFilePath()) : AutostartEntry::Remove();
    if (!entry)
        return false;
    Changed();
    return true;
}

std::optional<std::string> SoftwareSettings::FileText() const
{
    // An object's members are kept, and so written, in ascending byte order.
    const json object = {
        {"BackupPath", BackupPath.Get().StdString()},
        {"Language", Language},
        {"AutoBackup", AutoBackup},
        {"BackupCycle", BackupCycle},
        {"AutoUpgrade", AutoUpgrade},
        {"AutoStartup", AutoStartup},
        {"WarningPopup", WarningPopup},
        {"WarningPopupTime", WarningPopupTime},
        {"StatusPopup", StatusPopup},
        {"StatusPopupLocation", StatusPopupLocation},
        {"StatusPopupTime", StatusPopupTime},
        {"StatusPopupComingCall", StatusPopupComingCall},
        {"StatusPopupOutgoingCall", StatusPopupOutgoingCall},
        {"StatusPopupStrangeNumber", StatusPopupStrangeNumber},
        {"NotesPopup", NotesPopup.load()},
        {"NotesPopupLocation", NotesPopupLocation},
        {"NotesPopupTime", NotesPopupTime},
    };
    // A folder name that is not UTF-8 is refused: written with U+FFFD in its
    // place, it would name another folder after the next start.
    try {
        return object.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}
