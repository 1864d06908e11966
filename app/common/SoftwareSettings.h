#pragma once

#include <app/common/LockedString.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>

#include <atomic>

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
    // are; a key of the wrong type ends the reading there.
    bool Load();
    // Writes the file and the autostart entry, then emits Changed.
    [[nodiscard]] bool Save();
    JString SettingsFilePath() const;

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
    bool SetAsideUnreadableFile(const JString& path);
    bool WriteFile(const JString& path) const;

    // The file on disk failed to load: it is kept as ".bad" before the first
    // save replaces it.
    bool mKeepBadFile = false;
};
