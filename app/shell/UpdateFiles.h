#pragma once

#include <corekit/JString.h>

#include <cstddef>
#include <cstdint>
#include <string>

// File work of a self-update: digests, inflation of packages and the
// installation root. Files are handled in 64 KiB blocks, so memory stays
// bounded whatever their sizes.

// Each byte as two upper-case hexadecimal digits.
JString HexDigest(const unsigned char* bytes, size_t count);

// Upper-case hexadecimal SHA-256 of bytes held in memory.
JString SHA256Text(const std::string& bytes);

// Upper-case hexadecimal SHA-256 of the file's content; empty when the file
// cannot be read.
JString SHA256File(const JString& path);

// Inflates the first gzip member of package into destination + ".tmp", then
// renames that over destination. Output beyond limit bytes fails; on failure
// nothing is left but the old destination.
[[nodiscard]] bool DecompressGzip(const JString& package, const JString& destination, uint64_t limit);

// The running executable's folder, or its parent when that folder is named
// "Lib". Empty when the executable's path cannot be read.
JString InstallRoot();

// Creates the folders above path; false on failure.
[[nodiscard]] bool CreateParentFolders(const JString& path);
