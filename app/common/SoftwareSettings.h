#pragma once

#include <app/common/LockedString.h>
#include <app/common/UnreadableFile.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <atomic>
#include <optional>
#include <string>

// The operator's preferences for the application itself, kept in
// "ParlonApp.json" in the configuration folder. The file is read once, on first
// use; the preferences window hands what the operator chose to Save, which
// writes the file and the autostart entry and only then takes the values.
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
    // are; a key of the wrong type leaves its field alone (UnreadKeys) and the
    // others are read, and a copy of the file is kept aside. A file that is
    // there but cannot be read at all is set aside (UnreadableFile).
    bool Load();
    // Writes the proposed values (those of another instance, or this one's) to
    // the file and the autostart entry; once both are written they become this
    // instance's values and Changed is emitted. On a failure nothing takes
    // effect, the file is left as it was, and SaveFailure says why. Refused
    // when BackupPath is not UTF-8.
    [[nodiscard]] bool Save(const SoftwareSettings& proposed);
    [[nodiscard]] bool Save() { return Save(*this); }
    JString SettingsFilePath() const;
    // The unusable file as it was set aside ("ParlonApp.json.bad", ".bad.1",
    // ...), or the copy kept of a file read in part; empty when none was. The
    // main window shows it at start-up.
    const JString& SetAsideFile() const { return mUnreadableFile.SetAsideFile(); }
    // The keys whose values the last Load could not read.
    const JVector<JString>& UnreadKeys() const { return mUnreadKeys; }

    // Why the last Save failed: a word of the language files whose "%s" stands
    // for Path.
    struct Failure
    {
        const char* Word = "";
        JString Path;
    };
    const Failure& SaveFailure() const { return mSaveFailure; }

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
    void TakeValues(const SoftwareSettings& other);
    bool Fail(const char* word, const JString& path);

    UnreadableFile mUnreadableFile;
    JVector<JString> mUnreadKeys;
    Failure mSaveFailure;
};
