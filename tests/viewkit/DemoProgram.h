#pragma once

#include "XvfbSession.h"
#include "support/ChildProcess.h"

#include <viewkit/JImage.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

// The demonstration programs report "at NAME X Y" for each control a test
// clicks, then "ready", on their standard output.
using DemoPositions = std::map<std::string, std::pair<std::string, std::string>>;

// Reads the program's report up to "ready"; false when it ends first.
inline bool ReadUntilReady(ChildProcess& program, DemoPositions& positions)
{
    for (std::string line = program.ReadLine(); !line.empty(); line = program.ReadLine()) {
        if (line == "ready")
            return true;
        std::istringstream fields(line);
        std::string word, name, x, y;
        if (fields >> word >> name >> x >> y && word == "at")
            positions[name] = {x, y};
    }
    return false;
}

// "screenshots/<name>.png" in the build folder, which is made if missing.
inline std::string ScreenshotPath(const std::string& name)
{
    const std::string folder = std::string(PARLON_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}

// Saves a fresh picture of the screen at path and loads it back.
inline bool SaveScreenshot(XvfbSession& x, const std::string& path, JImage& screen)
{
    std::filesystem::remove(path);
    return x.SaveScreenshot(path) && screen.Load(JString(path.c_str()));
}
