#include <app/common/UnreadableFile.h>

#include <corekit/JFile.h>

void UnreadableFile::Loaded(const JString& path, bool loaded)
{
    mInTheWay = !loaded && JFile::Exists(path);
    (void)SetAsideBeforeReplacing(path);
}

void UnreadableFile::LoadedInPart(const JString& path, const JVector<unsigned char>& content)
{
    mInTheWay = false;
    const JString kept = JFile::KeepCopy(path, content);
    // Without a copy the file itself must go aside before it is replaced.
    if (kept.IsEmpty())
        mInTheWay = true;
    else
        mSetAsideFile = kept;
}

bool UnreadableFile::SetAsideBeforeReplacing(const JString& path)
{
    if (!mInTheWay)
        return true;
    const JString kept = JFile::SetAside(path);
    if (kept.IsEmpty() && JFile::Exists(path))
        return false;
    mInTheWay = false;
    if (!kept.IsEmpty())
        mSetAsideFile = kept;
    return true;
}
