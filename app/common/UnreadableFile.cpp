#include <app/common/UnreadableFile.h>

#include <corekit/JFile.h>

void UnreadableFile::Loaded(const JString& path, bool loaded)
{
    mInTheWay = !loaded && JFile::Exists(path);
    mOwedCopy.reset();
    (void)SetAsideBeforeReplacing(path);
}

void UnreadableFile::LoadedInPart(const JString& path, const JVector<unsigned char>& content)
{
    mInTheWay = false;
    mOwedCopy.reset();
    const JString kept = JFile::KeepCopy(path, content);
    // NOTE: without a copy the file stays the only one of its content: the
    // copy is made before it is replaced, never the file moved away, so that
    // a replace that fails afterwards still leaves it in its place.
    if (kept.IsEmpty())
        mOwedCopy = content;
    else
        mSetAsideFile = kept;
}

bool UnreadableFile::SetAsideBeforeReplacing(const JString& path)
{
    if (mOwedCopy) {
        const JString kept = JFile::KeepCopy(path, *mOwedCopy);
        if (kept.IsEmpty())
            return false;
        mOwedCopy.reset();
        mSetAsideFile = kept;
    }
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
