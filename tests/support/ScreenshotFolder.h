#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Where tests save their pictures, made if missing: "screenshots" in the
// build folder (PARLON_BUILD_DIR, defined by the test's target), unless
// PARLON_SCREENSHOT_FOLDER names another, so that copies of a test run side
// by side (a whole-program run beside the test's own) never write over each
// other's.
inline std::string ScreenshotFolder()
{
    const char* chosen = std::getenv("PARLON_SCREENSHOT_FOLDER");
    const std::string folder =
        chosen != nullptr && *chosen != 0 ? std::string(chosen) : std::string(PARLON_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}
