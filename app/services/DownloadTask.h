#pragma once

#include <corekit/JString.h>

#include <cstdint>

enum DownloadStatus : int
{
    DownloadQueued = 0,
    DownloadRunning = 1,
    DownloadFinished = 2,
    DownloadFailed = 3,
};

// One recording to save: a download of Url or a copy of SourceFile into
// LocalPath.
struct DownloadTask
{
    JString LocalPath;
    JString Url;
    JString SourceFile;
    uint64_t FileSize = 0;
    bool LocalCopy = false;
    int Progress = 0;
    int Status = DownloadQueued;
};
