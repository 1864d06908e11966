#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <optional>

// A user's file that did not load is set aside (JFile::SetAside) at once, or,
// when that fails, before anything replaces it, so that it is never
// overwritten; the name it was kept under is shown to the user. A file that
// loaded only in part stays in place, and a copy of it is kept aside.
class UnreadableFile
{
public:
    // After each load of the file at path: one that is there but did not load
    // is set aside.
    void Loaded(const JString& path, bool loaded);
    // After a load that kept some of the file's values and not others: a copy
    // of its content is kept aside (JFile::KeepCopy); the file stays. A copy
    // that cannot be made now is made before the file is replaced.
    void LoadedInPart(const JString& path, const JVector<unsigned char>& content);
    // Before the file at path is replaced: false while an unusable one is
    // still in its place, or the copy owed of it cannot be made.
    [[nodiscard]] bool SetAsideBeforeReplacing(const JString& path);
    // The last unusable file, or copy, as it was kept; empty when none was.
    const JString& SetAsideFile() const { return mSetAsideFile; }

private:
    bool mInTheWay = false;
    // The content of a file loaded in part whose copy is still to be kept.
    std::optional<JVector<unsigned char>> mOwedCopy;
    JString mSetAsideFile;
};
