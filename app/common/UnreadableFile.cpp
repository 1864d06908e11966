#include <app/common/UnreadableFile.h>

#include <corekit/JFile.h>

void UnreadableFile::Loaded(const JString& path, bool loaded)
{
    mInTheWay = !loaded && JFile::Exists(path);
    (void)SetAsideBeforeReplacing(path);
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
