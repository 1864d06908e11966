#pragma once

#include <corekit/JString.h>

// A user's file that did not load is set aside (JFile::SetAside) at once, or,
// when that fails, before anything replaces it, so that it is never
// overwritten; the name it was kept under is shown to the user.
class UnreadableFile
{
public:
    // After each load of the file at path: one that is there but did not load
    // is set aside.
    void Loaded(const JString& path, bool loaded);
    // Before the file at path is replaced: false while an unusable one is
    // still in its place.
    [[nodiscard]] bool SetAsideBeforeReplacing(const JString& path);
    // The last unusable file as it was kept; empty when none was.
    const JString& SetAsideFile() const { return mSetAsideFile; }

private:
    bool mInTheWay = false;
    JString mSetAsideFile;
};
