#pragma once

#include <corekit/JString.h>

#include <string>
#include <unordered_set>

// The files a batch of recordings is saved as: each row gets one of its
// own, even where the names made from the rows' records are alike (numbers
// that differ only in characters a file name cannot hold). A path that an
// earlier row of the batch or a download still queued or running holds
// takes the smallest " (n)" before its extension, from 2, that neither holds
// and that names no file already there. A path free of both is kept as it
// is, so that a recording downloaded again replaces its file, as a finished
// download replaces its target.
class DownloadTargets
{
public:
    // Takes the paths of the downloads queued or running.
    DownloadTargets();

    // The path for the next row: folder (ending in a separator) and name, or
    // its numbered form.
    JString Next(const JString& folder, const JString& name);

private:
    std::unordered_set<std::string> mTaken;
};
