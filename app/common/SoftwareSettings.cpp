/*
 * Reads and writes the application's preferences as one JSON object. Load parses the file and
 * hands each key to a KeyReader, which leaves a field as it is when its key is absent and records
 * the key in mUnreadKeys when its value has the wrong type. Load then tells the UnreadableFile
 * member whether the file loaded fully, in part or not at all. Save serialises the proposed
 * instance first, writes the file through UnreadableFile's set-aside step and ReplaceFile, and
 * then installs or removes the autostart entry. It restores the old file if that step fails, and
 * copies the values and emits Changed only once both writes succeeded.
 */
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
// key leaves its field alone, and so does a key of the wrong type, which is
// noted as unread.
class KeyReader
{
public:
    // Holds references to the parsed object and the unread list, so a reader must not outlive the
    // json it reads.
    KeyReader(const json& object, JVector<JString>& unread) : mObject(object), mUnread(unread) {}

    void Text(const char* key, LockedString& field) const
    {
        if (const json* value = Find(key, &json::is_string))
            field = JString(value->get<std::string>());
    }

    // A template so that the atomic NotesPopup takes the value through its own assignment, as the
    // plain bool fields do.
    template <typename Flag> void Switch(const char* key, Flag& field) const
    {
        if (const json* value = Find(key, &json::is_boolean))
            field = value->get<bool>();
    }

    // The older key first (absent gives false), then the newer one over it.
    void Switch(const char* key, const char* olderKey, bool& field) const
    {
        // Unlike the other readers, this one resets the field first, so a file with neither key
        // gives false. {"IncomingCallPopup": true} gives true; adding "StatusPopupComingCall":
        // false makes it false.
        field = false;
        Switch(olderKey, field);
        Switch(key, field);
    }

    void Number(const char* key, int& field, int low, int high) const
    {
        // Out-of-range numbers are pulled to the nearest bound: "WarningPopupTime": 500 gives 300,
        // and -5 gives 0.
        if (const json* value = Find(key, &json::is_number))
            field = Clamped(*value, low, high);
    }

    // A screen corner: any number above 0 gives 1, else 0.
    void Corner(const char* key, int& field) const
    {
        // 0.5 gives 1; -3 and 0 give 0.
        if (const json* value = Find(key, &json::is_number))
            field = Positive(*value) ? 1 : 0;
    }

private:
    // The key's value when it has the type; null when absent or of another
    // type, which is noted.
    const json* Find(const char* key, bool (json::*hasType)() const noexcept) const
    {
        auto found = mObject.find(key);
        if (found == mObject.end())
            return nullptr;
        // hasType names one of json's type tests, such as is_string, called on the found value.
        if (!((*found).*hasType)()) {
            mUnread.Append(JString(key));
            return nullptr;
        }
        return &*found;
    }

    // Compared in the number's own kind, so that no conversion overflows.
    static int Clamped(const json& value, int low, int high)
    {
        // An unsigned value is only capped at high, since it is at least 0 and every range read
        // here starts at 0. 18446744073709551615 with range 0..2 gives 2.
        if (value.is_number_unsigned())
            return int(std::min<uint64_t>(value.get<uint64_t>(), uint64_t(high)));
        if (value.is_number_integer())
            return int(std::clamp<int64_t>(value.get<int64_t>(), low, high));
        // A fraction is clamped as a double and then cut toward zero by the conversion, so 1.9
        // with range 0..2 gives 1.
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
    JVector<JString>& mUnread;
};

} // namespace

SoftwareSettings* SoftwareSettings::Instance()
{
    static SoftwareSettings instance;
    // The static initialiser makes Load run exactly once, on the first call. Its result is dropped
    // because the outcome is reported through UnreadKeys and SetAsideFile.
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
    mUnreadKeys.Clear();
    const JString path = SettingsFilePath();
    // A missing file is not passed to UnreadableFile, so nothing is set aside and the defaults
    // stay.
    if (!JFile::Exists(path))
        return false;

    JFile file(path);
    JVector<unsigned char> data;
    json object;
    // Parsing without exceptions gives a discarded value for bad JSON, and a failed read leaves
    // object null. Neither is an object, so both reach the set-aside branch below.
    if (file.Open(JFile::ReadOnly) && file.ReadAll(data))
        object = json::parse(data.begin(), data.end(), nullptr, false);
    if (!object.is_object()) {
        mUnreadableFile.Loaded(path, false);
        return false;
    }
    KeyReader read(object, mUnreadKeys);
    read.Text("BackupPath", BackupPath);
    read.Number("Language", Language, 0, 2);
    read.Switch("AutoBackup", AutoBackup);
    read.Number("BackupCycle", BackupCycle, 0, 2);
    read.Switch("AutoUpgrade", AutoUpgrade);
    read.Switch("AutoStartup", AutoStartup);
    read.Switch("WarningPopup", WarningPopup);
    read.Number("WarningPopupTime", WarningPopupTime, 0, 300);
    read.Switch("StatusPopup", StatusPopup);
    read.Corner("StatusPopupLocation", StatusPopupLocation);
    read.Number("StatusPopupTime", StatusPopupTime, 0, 300);
    // Each call-popup flag also accepts its older key name; the newer key wins when both are
    // present.
    read.Switch("StatusPopupComingCall", "IncomingCallPopup", StatusPopupComingCall);
    read.Switch("StatusPopupOutgoingCall", "OutgoingCallPopup", StatusPopupOutgoingCall);
    read.Switch("StatusPopupStrangeNumber", "UnknownNumberPopup", StatusPopupStrangeNumber);
    read.Switch("NotesPopup", NotesPopup);
    read.Corner("NotesPopupLocation", NotesPopupLocation);
    read.Number("NotesPopupTime", NotesPopupTime, 0, 300);
    // The fields that were read keep their new values even though Load returns false; a copy of
    // the file content is kept aside.
    if (!mUnreadKeys.IsEmpty()) {
        mUnreadableFile.LoadedInPart(path, data);
        return false;
    }
    // A full load also drops any copy still owed from an earlier partial load.
    mUnreadableFile.Loaded(path, true);
    return true;
}

bool SoftwareSettings::Fail(const char* word, const JString& path)
{
    // Word is a string literal, so the pointer stays valid after the call returns.
    mSaveFailure = {word, path};
    return false;
}

bool SoftwareSettings::Save(const SoftwareSettings& proposed)
{
    // Cleared first so that a successful Save leaves no earlier failure behind.
    mSaveFailure = {};
    // Serialising before touching any file means a BackupPath that is not UTF-8 fails with nothing
    // changed.
    const std::optional<std::string> text = proposed.FileText();
    if (!text)
        return Fail("BackupFolderNameNotText", JString());
    const JString folder = JFilePath::AppConfigLocation();
    if (folder.IsEmpty() || !JDirectory::Create(folder, true))
        return Fail("ConfigurationFolderNotMade", folder);
    const JString path = SettingsFilePath();
    // What the file held, to put back when the autostart entry fails.
    std::optional<std::string> previous;
    // previous stays empty when the file is absent or cannot be read.
    if (JFile::Exists(path)) {
        JFile file(path);
        JVector<unsigned char> data;
        if (file.Open(JFile::ReadOnly) && file.ReadAll(data))
            previous = std::string(data.begin(), data.end());
    }
    // The set-aside step must succeed first: while an unusable file is still in place, or a copy
    // owed of it cannot be made, the settings file is not overwritten.
    if (!mUnreadableFile.SetAsideBeforeReplacing(path) || !ReplaceFile(path, *text))
        return Fail("SettingsFileNotWritten", path);
    // The entry is written after the file so that its failure can be undone by restoring the file.
    bool entry = proposed.AutoStartup ? AutostartEntry::Install(JFilePath::ApplicationFilePath())
                                      : AutostartEntry::Remove();
    if (!entry) {
        // The restore's own result is ignored; the failure reported is the autostart entry's.
        if (previous)
            (void)ReplaceFile(path, *previous);
        else
            (void)JFile::Remove(path);
        return Fail("AutostartEntryNotWritten", AutostartEntry::FilePath());
    }
    // Values are taken only after both writes succeeded, so on any failure this instance keeps its
    // old values.
    TakeValues(proposed);
    Changed();
    return true;
}

void SoftwareSettings::TakeValues(const SoftwareSettings& other)
{
    // Save() passes *this, whose values are already its own.
    if (&other == this)
        return;
    BackupPath = other.BackupPath.Get();
    Language = other.Language;
    AutoBackup = other.AutoBackup;
    BackupCycle = other.BackupCycle;
    AutoUpgrade = other.AutoUpgrade;
    AutoStartup = other.AutoStartup;
    WarningPopup = other.WarningPopup;
    WarningPopupTime = other.WarningPopupTime;
    StatusPopup = other.StatusPopup;
    StatusPopupLocation = other.StatusPopupLocation;
    StatusPopupTime = other.StatusPopupTime;
    StatusPopupComingCall = other.StatusPopupComingCall;
    StatusPopupOutgoingCall = other.StatusPopupOutgoingCall;
    StatusPopupStrangeNumber = other.StatusPopupStrangeNumber;
    // An atomic cannot be copy-assigned, so its value is loaded and stored.
    NotesPopup = other.NotesPopup.load();
    NotesPopupLocation = other.NotesPopupLocation;
    NotesPopupTime = other.NotesPopupTime;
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
