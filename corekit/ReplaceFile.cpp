/*
 * Replaces a file by writing a full copy under a .tmp name, syncing it, renaming it over the
 * target and then syncing the folder.
 */
#include <corekit/ReplaceFile.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>

#include <climits>

bool ReplaceFile(const JString& path, std::string_view content)
{
    // The length is passed to JFile::Write as an int, so larger content is refused before any file
    // is made.
    if (content.size() > size_t(INT_MAX))
        return false;
    const JString temporary = path + ".tmp";
    {
        JFile file(temporary);
        if (!file.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
            return false;
        if (file.Write(content.data(), int(content.size())) != int(content.size())) {
            file.Close();
            (void)JFile::Remove(temporary);
            return false;
        }
    }
    return MoveFileOver(temporary, path);
}

bool MoveFileOver(const JString& temporary, const JString& path)
{
    JFile file(temporary);
    const bool moved = file.Open(JFile::ReadOnly) && file.Sync() && JFile::Rename(temporary, path);
    file.Close();
    if (!moved) {
        (void)JFile::Remove(temporary);
        return false;
    }
    const JFilePath folder = JFilePath(path).Directory();
    // A bare file name has no folder part, so the current directory is synced instead.
    return JDirectory::Sync(folder.IsEmpty() ? "." : folder.ToString().Data());
}
