#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>

#include <string_view>

// A file that is rewritten is written whole beside itself under a temporary
// name and moved over the old one, so that readers, a crash or a power cut
// find either the old content or the new, never a part of it or an empty file.

// Writes content to path + ".tmp" and moves it over path (MoveFileOver).
[[nodiscard]] COREKIT_API bool ReplaceFile(const JString& path, std::string_view content);
// Puts the finished file `temporary` in the place of `path`: syncs its data to
// the disk, renames it over path and syncs the folder's entry. The temporary
// file is removed when it cannot be moved.
[[nodiscard]] COREKIT_API bool MoveFileOver(const JString& temporary, const JString& path);
