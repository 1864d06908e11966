/*
 * Keeps a set of paths already handed out or held by queued and running downloads, filled under
 * the manager's lock; Next returns a path outside that set and records it.
 */
#include <app/pages/DownloadTargets.h>

#include <app/services/DownloadManager.h>

#include <corekit/JFile.h>
#include <corekit/JScopedLock.h>

DownloadTargets::DownloadTargets()
{
    DownloadManager* downloads = DownloadManager::Instance();
    const JScopedLock lock(*downloads);
    for (int index = 0; index < downloads->TaskCount(); ++index) {
        const DownloadTask& task = *downloads->TaskAt(index);
        if (task.Status == DownloadQueued || task.Status == DownloadRunning)
            mTaken.insert(task.LocalPath.StdString());
    }
}

JString DownloadTargets::Next(const JString& folder, const JString& name)
{
    std::string path = (folder + name).StdString();
    if (mTaken.contains(path)) {
        const std::string plain = path;
        const size_t separator = plain.find_last_of("/\\");
        // Only a dot after the last separator starts an extension: with folder rec.v1/ and a taken
        // name call the result is rec.v1/call (2), and a taken call.wav becomes call (2).wav, or
        // call (3).wav if that one is taken or on disk.
        const size_t dot = plain.rfind('.');
        const size_t end = dot != std::string::npos && (separator == std::string::npos || dot > separator)
                               ? dot
                               : plain.size();
        for (int number = 2; mTaken.contains(path) || JFile::Exists(path.c_str()); ++number)
            path = plain.substr(0, end) + " (" + std::to_string(number) + ")" + plain.substr(end);
    }
    mTaken.insert(path);
    return JString(path);
}
