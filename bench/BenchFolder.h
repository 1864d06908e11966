#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A new folder for a benchmark's files in the temporary folder that the
// environment names (TMPDIR, else /tmp); empty when none could be made.
inline std::string MakeBenchFolder(const std::string& name)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (name + "-XXXXXX")).string();
    return !error && mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
