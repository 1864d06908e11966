#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>

#include <string_view>

// Writes content to path + ".tmp" and renames it over path, so that readers see
// either the old file or the new one, never a part of it.
[[nodiscard]] COREKIT_API bool ReplaceFile(const JString& path, std::string_view content);
