#pragma once

#include <app/common/LockedString.h>
#include <app/common/UnreadableFile.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>

#include <atomic>
#include <optional>
#include <string>

// The operator's preferences for the application itself, kept in
// "ParlonApp.json" in the configuration folder. The file is read once, on first
// use; the preferences window writes the fields and calls Save, which also
// writes the autostart entry.
//
// Worker threads read BackupPath (a locked copy) and NotesPopup (atomic) while
// the UI thread may write them; every other field belongs to the UI thread.
class SoftwareSettings
{
public:
    // The program uses this one instance; other instances serve tests.
    static SoftwareSettings* Instance();

    // Every field at its default; nothing is read.
    SoftwareSettings() = default;
    SoftwareSettings(const SoftwareSettings&) = delete;
    SoftwareSettings& operator=(const SoftwareSettings&) = delete;

    // True when every key was read. A missing file leaves the fields as they
    // are; a key of the wrong type ends the reading there. A file that is
    // there but cannot be read whole is set aside (UnreadableFile).
    bool Load();
    // Writes the file and the autostart entry, then emits Changed. Refused
    // when BackupPath is not UTF-8.
    [[nodiscard]] bool Save();
    JString SettingsFilePath() const;
    // The unusable file as it was set aside ("ParlonApp.json.bad", ".bad.1",
    // ...); empty when none was. The main window shows it at start-up.
    const JString& SetAsideFile() const { return mUnreadableFile.SetAsideFile(); }

    LockedString BackupPath;
    int Language = 0;
    bool AutoBackup = false;
    int BackupCycle = 0;
    bool AutoUpgrade = false;
    bool AutoStartup = false;
    bool WarningPopup = false;
    int WarningPopupTime = 10;
    bool StatusPopup = false;
    int StatusPopupLocation = 1;
    int StatusPopupTime = 10;
    bool StatusPopupComingCall = false;
    bool StatusPopupOutgoingCall = false;
    bool StatusPopupStrangeNumber = false;
    std::atomic<bool> NotesPopup = false;
    int NotesPopupLocation = 0;
    int NotesPopupTime = 10;

    JSignal<> Changed;

private:
    // Nothing when a text is not UTF-8.
    std::optional<std::string> FileText() const;

    UnreadableFile mUnreadableFile;
};
