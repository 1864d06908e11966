#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <cstdint>

// One file reached through a numeric handle (-1 when closed). Files are always
// opened close-on-exec, so programs the process starts never inherit them.
//
// A file that is rewritten is written whole under a temporary name and then
// moved over the old one (corekit/ReplaceFile.h).
class COREKIT_API JFile
{
public:
    enum Mode
    {
        ReadOnly = 1,
        WriteOnly = 2,
        ReadWrite = 3,
        Append = 4,
        Truncate = 8,
        Create = 16,
    };

    JFile() = default;
    explicit JFile(const JString& filename);
    JFile(const JFile&) = delete;
    JFile& operator=(const JFile&) = delete;
    virtual ~JFile();

    const JString& FileName() const { return mFileName; }
    void SetFileName(const JString& filename) { mFileName = filename; }
    int Handle() const { return mHandle; }
    bool IsOpen() const { return mHandle != -1; }

    // Mode bits combined with |. A handle that is still open is closed first.
    [[nodiscard]] bool Open(int mode);
    void Close();
    // Flushes the file's data to the disk, so that a file renamed over
    // another afterwards survives a crash. False when the disk reports an error.
    bool Sync();

    [[nodiscard]] bool Seek(int64_t pos);
    int64_t Pos() const;
    int64_t Size() const;
    int Read(void* data, int length);
    int Write(const void* data, int length);
    // Reads the whole file from the current offset, so call it right after
    // Open. An empty file leaves data as it was; a file too large for a
    // JVector fails.
    [[nodiscard]] bool ReadAll(JVector<unsigned char>& data);

    static bool Exists(const char* filename);
    // A file or an empty folder; false when nothing was removed.
    static bool Remove(const char* filename);
    // Renames or moves; an existing target file is replaced atomically.
    [[nodiscard]] static bool Rename(const char* old_name, const char* new_name);
    // Moves a file that cannot be used out of the way, keeping every earlier
    // one: to path + ".bad", or ".bad.1", ".bad.2", ... when that is taken.
    // The name it has now; empty when it is missing or cannot be moved.
    static JString SetAside(const char* path);
    // Keeps a copy of content beside the file at path, under the first name
    // SetAside would take, never over an earlier copy; when an earlier copy
    // holds the same bytes already, its name. Empty when none can be written.
    static JString KeepCopy(const char* path, const JVector<unsigned char>& content);

private:
    JString mFileName;
    int mHandle = -1;
};
