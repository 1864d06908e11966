#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JFileInfo.h>
#include <corekit/JFilePath.h>
#include <corekit/JVector.h>

// Folder operations. Create and Remove report success when there is nothing
// to do (an existing folder, a missing path); ask Exists to tell them apart.
class COREKIT_API JDirectory
{
public:
    JDirectory() = delete;

    static bool Exists(const char* path);
    // With parents, every missing folder of the path; else only the last one.
    [[nodiscard]] static bool Create(const char* path, bool parents);
    // With force, the folder and everything in it. Links inside are removed
    // as links: nothing outside the folder is touched.
    [[nodiscard]] static bool Remove(const char* path, bool force);
    [[nodiscard]] static bool Rename(const char* old_path, const char* new_path);
    // Flushes the folder's entries to the disk, so that a file created,
    // renamed or removed in it stays so after a crash.
    [[nodiscard]] static bool Sync(const char* path);

    // The entries directly in the folder, sorted by name, each as the folder's
    // canonical path followed by the entry's own name (a link is listed as
    // itself, not as its target). Empty when the folder cannot be read.
    static JVector<JFilePath> FileList(const char* path);
    static JVector<JFileInfo> FileInfoList(const char* path);
};
